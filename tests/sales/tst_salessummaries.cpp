// The sales summaries and the employee performance on the small report book: cost and margin
// per goods and unit, a sale and its whole return netting to 0, the performance of employees
// with paid, unpaid and returned sales, its 明细 into the return lines, and every report window
// of purchasing and sales there for the navigation.
#include "../purchasing/ReportFixture.h"
#include "TestDb.h"

#include "core/db/Catalogue.h"
#include "core/db/Database.h"
#include "purchasing/RegisterPurchasing.h"
#include "sales/RegisterSales.h"
#include "sales/uHPXSDHZ.h"
#include "sales/uKHXDDHZ.h"
#include "sales/uXDDMX.h"
#include "sales/uXSDMX.h"
#include "sales/uXTDMX.h"
#include "sales/uZYYJTJ.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestSalesSummaries : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::ReportBook book;
    qint64 goodsD = 0, e1 = 0, e2 = 0, e3 = 0;
    // Goods filters of the data rows.
    QVariant goodsOf(int which) const { return which == 1 ? QVariant(book.goodsA) : QVariant(); }

    bool sale(const QString &name, int djlb, qint64 employee, const QList<DocLine> &lines, double paid = 0)
    {
        Document d = test::reportDoc(djlb, book.c2, book.main, QDate::currentDate(), lines);
        d.header.JBRID = employee;
        if (paid != 0)
            d.moneyRows << test::money(paid);
        // The store costs the lines from stock: the spanners came in at 6 a piece.
        return test::addReportDoc(book, name, d, true);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(test::openReportBook(db, book));
        RegisterPurchasingWindows();
        RegisterSalesWindows();
        auto employee = [](const QString &code, const QString &name) {
            return test::addRow(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES (?,?) RETURNING ID"_s, {code, name});
        };
        e1 = employee(u"101"_s, u"李明"_s);
        e2 = employee(u"102"_s, u"赵红"_s);
        e3 = employee(u"103"_s, u"孙刚"_s);
        goodsD = test::addGoods(u"扳手"_s, book.ge);
        QVERIFY(test::addReportDoc(book, u"SPANNERS"_s,
                                   test::reportDoc(2, book.s1, book.main, QDate::currentDate(),
                                                   {test::goodsLine(2, goodsD, book.main, 30, 6, book.ge)}),
                                   true));
        // Li: a sale of 100 paid at once, one of 50 unpaid, 20 of the first taken back unpaid.
        // Zhao: 40 paid at once. Sun: 30 sold and all of it returned.
        QVERIFY(sale(u"E1A"_s, 5, e1, {test::goodsLine(5, goodsD, book.main, 10, 10, book.ge)}, 100));
        QVERIFY(sale(u"E1B"_s, 5, e1, {test::goodsLine(5, goodsD, book.main, 5, 10, book.ge)}));
        QVERIFY(sale(u"E1R"_s, 6, e1, {test::returnLineOf(book.id.value(u"E1A"_s), 6, 2)}));
        QVERIFY(sale(u"E2A"_s, 5, e2, {test::goodsLine(5, goodsD, book.main, 4, 10, book.ge)}, 40));
        QVERIFY(sale(u"E3A"_s, 5, e3, {test::goodsLine(5, goodsD, book.main, 3, 10, book.ge)}));
        QVERIFY(sale(u"E3R"_s, 6, e3, {test::returnLineOf(book.id.value(u"E3A"_s), 6, 3)}));
    }

    void cleanupTestCase() { db.drop(); }

    void goodsRowsWithMargin_data()
    {
        QTest::addColumn<int>("goods");  // 0 every goods item, 1 the drill
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("costs");
        QTest::addColumn<QStringList>("margins");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QStringList>("totals");  // JSHJ, CBJE, XSML

        // Half of the drill sale returned: 50 with tax at a cost of 30; the free screw costs 7;
        // 17 spanners net 170 at a cost of 102 (Sun's sale and return cancel out).
        QTest::newRow("every goods item") << 0 << QStringList{u"5"_s, u"1"_s, u"17"_s}
                                          << QStringList{u"50.00"_s, u"0.00"_s, u"170.00"_s}
                                          << QStringList{u"30.00"_s, u"7.00"_s, u"102.00"_s}
                                          << QStringList{u"20.00"_s, u"-7.00"_s, u"68.00"_s}
                                          << QStringList{u"40"_s, QString(), u"40"_s}
                                          << QStringList{u"220.00"_s, u"139.00"_s, u"81.00"_s};
        QTest::newRow("the drill") << 1 << QStringList{u"5"_s} << QStringList{u"50.00"_s} << QStringList{u"30.00"_s}
                                   << QStringList{u"20.00"_s} << QStringList{u"40"_s}
                                   << QStringList{u"50.00"_s, u"30.00"_s, u"20.00"_s};
    }

    void goodsRowsWithMargin()
    {
        QFETCH(int, goods);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, costs);
        QFETCH(QStringList, margins);
        QFETCH(QStringList, rates);
        QFETCH(QStringList, totals);
        MessageRecorder rec;
        std::unique_ptr<TfrmHPXSDHZ> w(new TfrmHPXSDHZ(nullptr));
        w->cbbHPID->setValue(goodsOf(goods));
        test::showColumns(w.get(), {u"JSHJ"_s});
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(test::gridValues(w.get(), u"SL"_s), quantities);
        QCOMPARE(test::gridValues(w.get(), u"JSHJ"_s), amounts);
        QCOMPARE(test::gridValues(w.get(), u"CBJE"_s), costs);
        QCOMPARE(test::gridValues(w.get(), u"XSML"_s), margins);
        QCOMPARE(test::gridValues(w.get(), u"XSMLL"_s), rates);
        QCOMPARE(test::footer(w.get(), u"JSHJ"_s), totals.at(0));
        QCOMPARE(test::footer(w.get(), u"CBJE"_s), totals.at(1));
        QCOMPARE(test::footer(w.get(), u"XSML"_s), totals.at(2));
    }

    // The margin and its rate before tax, as the cost is: the goods sold at exactly their cost
    // earn nothing, the others 40 on 100 (the customer paid 113 for each).
    void marginBeforeTax()
    {
        const QDate day = QDate::currentDate().addMonths(-3);
        test::TaxedSaleAtCost sale;
        QVERIFY(sale.make(book, day));
        std::unique_ptr<TfrmHPXSDHZ> w(new TfrmHPXSDHZ(nullptr));
        w->dtBegin->setDate(day);
        w->dtEnd->setDate(day);
        test::showColumns(w.get(), {u"JSHJ"_s});
        QCOMPARE(test::gridValues(w.get(), u"HPMC"_s), (QStringList{u"电钻"_s, u"螺丝"_s}));
        QCOMPARE(test::gridValues(w.get(), u"JSHJ"_s), (QStringList{u"113.00"_s, u"113.00"_s}));
        QCOMPARE(test::gridValues(w.get(), u"XSML"_s), (QStringList{u"40.00"_s, u"0.00"_s}));
        QCOMPARE(test::gridValues(w.get(), u"XSMLL"_s), (QStringList{u"40"_s, u"0"_s}));
        QCOMPARE(test::footer(w.get(), u"XSML"_s), u"40.00"_s);
    }

    void saleAndItsReturnNetToZero()
    {
        // Sun's customer summary over Sun's documents: one row of zeros, footers 0, no averages.
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(u"TfrmKHXSDHZ"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        w->cbbJBRID->setValue(e3);
        test::showColumns(w, {u"SL"_s, u"DJ"_s, u"JSHJ"_s});
        QCOMPARE(test::gridValues(w, u"WLDWMC"_s), QStringList{u"岭南百货"_s});
        QCOMPARE(test::gridValues(w, u"DJ"_s), QStringList{QString()});
        QCOMPARE(test::footer(w, u"SL"_s), u"0"_s);
        QCOMPARE(test::footer(w, u"JE"_s), u"0.00"_s);
        QCOMPARE(test::footer(w, u"JSHJ"_s), u"0.00"_s);
    }

    void employeePerformance()
    {
        MessageRecorder rec;
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(u"TfrmZYYJTJ"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        QCOMPARE(rec.texts(), QStringList());
        // The book's sales have no employee: one row without code or name, first. The
        // unaudited sale counts nowhere.
        QCOMPARE(test::gridValues(w, u"ZYXM"_s), (QStringList{QString(), u"李明"_s, u"赵红"_s, u"孙刚"_s}));
        QCOMPARE(test::gridValues(w, u"XSJE"_s), (QStringList{u"100.00"_s, u"150.00"_s, u"40.00"_s, u"30.00"_s}));
        QCOMPARE(test::gridValues(w, u"THJE"_s), (QStringList{u"50.00"_s, u"20.00"_s, u"0.00"_s, u"30.00"_s}));
        QCOMPARE(test::gridValues(w, u"JXSJE"_s), (QStringList{u"50.00"_s, u"130.00"_s, u"40.00"_s, u"0.00"_s}));
        QCOMPARE(test::gridValues(w, u"YSJE"_s), (QStringList{u"0.00"_s, u"100.00"_s, u"40.00"_s, u"0.00"_s}));
        QCOMPARE(test::gridValues(w, u"WSJE"_s), (QStringList{u"50.00"_s, u"30.00"_s, u"0.00"_s, u"0.00"_s}));
        QCOMPARE(test::gridValues(w, u"HKL"_s), (QStringList{u"0"_s, u"76.92"_s, u"100"_s, QString()}));
        QCOMPARE(test::footer(w, u"ZYBH"_s), u"4"_s);
        QCOMPARE(test::footer(w, u"YSJE"_s), u"140.00"_s);

        // 明细 of Li's row: his return, as stored, with its cost and margin.
        w->cxGrid1DBTableView1->setCurrentRow(1);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        QPointer<TfrmXTDMX> detail = frmXTDMX;
        QVERIFY(detail);
        QCOMPARE(detail->i_DJLB, 6);
        QCOMPARE(detail->cbbJBRID->value().toLongLong(), e1);
        QCOMPARE(test::gridValues(detail, u"DJBH"_s), book.numbers({u"E1R"_s}));
        QCOMPARE(test::gridValues(detail, u"SL"_s), QStringList{u"2"_s});
        QCOMPARE(test::gridValues(detail, u"CBJE"_s), QStringList{u"12.00"_s});
        QCOMPARE(test::gridValues(detail, u"XSML"_s), QStringList{u"8.00"_s});

        // The row without an employee: the returns without one, whatever an employee box held.
        w->cxGrid1DBTableView1->setCurrentRow(0);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        QVERIFY(frmXTDMX && frmXTDMX != detail);
        QCOMPARE(frmXTDMX->filters().iJBRID, -1);
        QCOMPARE(frmXTDMX->cbbJBRID->placeholderText(), u"(无)"_s);
        QCOMPARE(test::gridValues(frmXTDMX, u"DJBH"_s), book.numbers({u"XT1"_s}));
        QCOMPARE(test::gridValues(frmXTDMX, u"JE"_s), QStringList{u"50.00"_s});
        QCOMPARE(test::gridValues(frmXTDMX, u"XSML"_s), QStringList{u"20.00"_s});
        // Choosing an employee ends it.
        frmXTDMX->cbbJBRID->setValue(e3);
        QVERIFY(frmXTDMX->btnCXClick());
        QCOMPARE(test::gridValues(frmXTDMX, u"DJBH"_s), book.numbers({u"E3R"_s}));
        QCOMPARE(rec.texts(), QStringList());
    }

    // The audit state box: only audited documents count, so "未审" finds nothing; its item goes
    // on to 明细, whose return lines are audited or not as it says.
    void employeePerformanceAuditState()
    {
        MessageRecorder rec;
        Document open = test::reportDoc(6, book.c2, book.main, QDate::currentDate(),
                                        {test::returnLineOf(book.id.value(u"E1B"_s), 6, 1)});
        open.header.JBRID = e1;
        QVERIFY(test::addReportDoc(book, u"E1U"_s, open, false));
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(u"TfrmZYYJTJ"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w && w->cbbSH);
        QCOMPARE(w->cbbSH->currentText(), QString());
        w->cbbSH->setCurrentIndex(w->cbbSH->findText(u"未审"_s));
        QVERIFY(w->btnCXClick());
        QCOMPARE(w->cxGrid1DBTableView1->model()->rows(), 0);
        w->cbbSH->setCurrentIndex(w->cbbSH->findText(u"已审"_s));
        QVERIFY(w->btnCXClick());
        QCOMPARE(test::gridValues(w, u"THJE"_s).value(1), u"20.00"_s);  // Li's audited return alone

        w->cxGrid1DBTableView1->setCurrentRow(1);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        QVERIFY(frmXTDMX);
        QCOMPARE(frmXTDMX->filters().iSH, 0);
        QCOMPARE(frmXTDMX->cbbSH->currentText(), u"已审"_s);
        QCOMPARE(test::gridValues(frmXTDMX, u"DJBH"_s), book.numbers({u"E1R"_s}));
        // Without an audit state, the return lines of Li's unaudited return too.
        w->cbbSH->setCurrentIndex(0);
        QVERIFY(w->btnCXClick());
        w->cxGrid1DBTableView1->setCurrentRow(1);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        QCOMPARE(frmXTDMX->filters().iSH, -1);
        QCOMPARE(test::gridValues(frmXTDMX, u"DJBH"_s), book.numbers({u"E1R"_s, u"E1U"_s}));
        QCOMPARE(rec.texts(), QStringList());
    }

    // Over years of lines the employee performance reads two narrow indexes and totals each
    // employee's documents in the order the headers' index hands them over: no line waits in a
    // sort, so its time follows the lines; a month is picked from the same index without
    // visiting the table. A database made before the indexes gets them when it is opened, and
    // loses the first form of the headers' index.
    void employeePerformanceReadsItsIndexes()
    {
        QVERIFY(ExecSQLText(u"DROP INDEX IX_DJ_DJLB_JBRID_DJRQ"_s));
        QVERIFY(ExecSQLText(u"DROP INDEX IX_DJL_ZDBH_JSHJ"_s));
        QVERIFY(ExecSQLText(u"CREATE INDEX IX_DJ_DJLB_JBRID ON DJ (DJLB,JBRID,SH,ZDBH,JE,YJSJE)"_s));
        QVERIFY(OpenDatabase(CurrentConnection()));
        const QStringList headerIndexes = test::TestDatabase::indexNames(u"DJ"_s);
        QVERIFY(headerIndexes.contains(u"ix_dj_djlb_jbrid_djrq"_s) && !headerIndexes.contains(u"ix_dj_djlb_jbrid"_s));
        QVERIFY(test::TestDatabase::indexNames(u"DJL"_s).contains(u"ix_djl_zdbh_jshj"_s));
        if (test::TestDatabase::isPostgres())
            return;  // PostgreSQL chooses its plan from the statistics of the book
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(u"TfrmZYYJTJ"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w && w->cxCheckBox1);
        for (const bool month : {false, true}) {
            w->cxCheckBox1->setChecked(month);
            const BoundSql s = w->statement();
            QSqlQuery q;
            QVERIFY(OpenSQL(q, u"EXPLAIN QUERY PLAN "_s + s.sql, s.params));
            QStringList plan;
            while (q.next())
                plan << q.value(3).toString();
            const QString text = plan.join(u'\n');
            QVERIFY2(text.contains(u"USING COVERING INDEX IX_DJ_DJLB_JBRID_DJRQ (DJLB=?)"_s), qPrintable(text));
            QVERIFY2(text.contains(u"USING COVERING INDEX IX_DJL_ZDBH_JSHJ (ZDBH=?)"_s), qPrintable(text));
            // The one grouping sorted is that of the per-employee totals, not of the lines.
            QCOMPARE(plan.filter(u"TEMP B-TREE FOR GROUP BY"_s).size(), 1);
        }
    }

    // The partner summaries show the amount; the amount with tax is there for 配置 to show.
    void partnerSummaryColumns_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("客户销售汇总表") << u"TfrmKHXSDHZ"_s;
        QTest::newRow("供应商进货汇总表") << u"TfrmGYSJHDHZ"_s;
    }
    void partnerSummaryColumns()
    {
        QFETCH(QString, cls);
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(cls, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        DataGrid *g = w->cxGrid1DBTableView1;
        QVERIFY(g->isColumnVisible(g->columnIndex(u"JE"_s)));
        QVERIFY(!g->isColumnVisible(g->columnIndex(u"JSHJ"_s)));
    }

    void detailOfAnOrderGoodsRow()
    {
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(u"TfrmHPXDDHZ"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        QCOMPARE(test::gridValues(w, u"SL"_s), QStringList{u"6"_s});
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        QVERIFY(frmXDDMX);
        QCOMPARE(frmXDDMX->i_DJLB, 4);
        QCOMPARE(test::gridValues(frmXDDMX, u"DJBH"_s), book.numbers({u"XD1"_s}));
        QCOMPARE(test::footer(frmXDDMX, u"SL"_s), u"6"_s);
    }

    void everyWindowOfPurchasingAndSalesIsThere()
    {
        // The documents, lists, line details, summaries and the performance of the two tabs and
        // the report centre (its purchase and sales rows), each of the kind its button opens (the
        // navigation window enables a button only then).
        for (const NavButton &b : NavButtons()) {
            const bool purchaseOrSales = b.tab == 0 || b.tab == 1 || (b.tag >= 7101 && b.tag <= 7206)
                || b.window == u"TfrmZYYJTJ"_s;
            if (!purchaseOrSales)
                continue;
            const WindowKind kind = b.mode == OpenMode::NewDocument ? WindowKind::Document
                : b.mode == OpenMode::NewReport                   ? WindowKind::Report
                                                                  : WindowKind::Plain;
            QVERIFY2(RegisteredKind(b.window) == kind, qPrintable(b.window));
        }
        QCOMPARE(RegisteredKind(u"TfrmXTDMX"_s), WindowKind::Report);
    }
};

QTEST_MAIN(TestSalesSummaries)
#include "tst_salessummaries.moc"
