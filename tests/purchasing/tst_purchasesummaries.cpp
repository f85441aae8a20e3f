// The purchase summaries on the small report book: rows, averages and footers per goods and unit
// and per supplier, a receipt and its whole return netting to 0, and 明细 opening the line detail
// of a row that adds up to it.
#include "ReportFixture.h"
#include "DateRangeRows.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uGYSJDDHZ.h"
#include "purchasing/uGYSJHDHZ.h"
#include "purchasing/uHPJDDHZ.h"
#include "purchasing/uHPJHDHZ.h"
#include "purchasing/uJDDMX.h"
#include "purchasing/uJHDMX.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

class TestPurchaseSummaries : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::ReportBook book;
    qint64 goodsC = 0;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(test::openReportBook(db, book));
        RegisterPurchasingWindows();
        // Five bought and the same five sent back: a row of zeros with no averages.
        goodsC = test::addGoods(u"垫片"_s, book.ge);
        Document in = test::reportDoc(2, book.s2, book.main, QDate::currentDate(),
                                      {test::goodsLine(2, goodsC, book.main, 5, 4, book.ge, 13)});
        QVERIFY(test::addReportDoc(book, u"JH4"_s, in, true));
        Document back = test::reportDoc(3, book.s2, book.main, QDate::currentDate(),
                                        {test::returnLineOf(book.id.value(u"JH4"_s), 3, 5)});
        QVERIFY(test::addReportDoc(book, u"JT2"_s, back, true));
    }

    void cleanupTestCase() { db.drop(); }

    void goodsRows_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("taxRates");
        QTest::addColumn<QStringList>("totals");  // SL, JE, JSHJ footers

        // Receipts less returns this month, per goods and unit: the drill receipt's return of 3
        // comes off its first line; the washers bought and returned leave zeros and no averages.
        QTest::newRow("receipts and returns") << u"TfrmHPJHDHZ"_s
                                              << QStringList{u"电钻"_s, u"电钻"_s, u"螺丝"_s, u"垫片"_s}
                                              << QStringList{u"个"_s, u"箱"_s, u"个"_s, u"个"_s}
                                              << QStringList{u"17"_s, u"2"_s, u"5"_s, u"0"_s}
                                              << QStringList{u"10"_s, u"120"_s, u"2"_s, QString()}
                                              << QStringList{u"170.00"_s, u"240.00"_s, u"10.00"_s, u"0.00"_s}
                                              << QStringList{u"13"_s, u"0"_s, u"0"_s, QString()}
                                              << QStringList{u"24"_s, u"420.00"_s, u"442.10"_s};
        QTest::newRow("orders, audited only") << u"TfrmHPJDDHZ"_s << QStringList{u"电钻"_s} << QStringList{u"个"_s}
                                              << QStringList{u"10"_s} << QStringList{u"5"_s}
                                              << QStringList{u"50.00"_s} << QStringList{u"0"_s}
                                              << QStringList{u"10"_s, u"50.00"_s, u"50.00"_s};
    }

    void goodsRows()
    {
        QFETCH(QString, cls);
        QFETCH(QStringList, names);
        QFETCH(QStringList, units);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, taxRates);
        QFETCH(QStringList, totals);
        MessageRecorder rec;
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(cls, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        test::showColumns(w, {u"SHL"_s, u"JSHJ"_s, u"ZK"_s, u"HSDJ"_s});
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(test::gridValues(w, u"HPMC"_s), names);
        QCOMPARE(test::gridValues(w, u"DWMC"_s), units);
        QCOMPARE(test::gridValues(w, u"SL"_s), quantities);
        QCOMPARE(test::gridValues(w, u"DJ"_s), prices);
        QCOMPARE(test::gridValues(w, u"JE"_s), amounts);
        QCOMPARE(test::gridValues(w, u"SHL"_s), taxRates);
        QCOMPARE(test::footer(w, u"HPBH"_s), QString::number(names.size()));
        QCOMPARE(test::footer(w, u"SL"_s), totals.at(0));
        QCOMPARE(test::footer(w, u"JE"_s), totals.at(1));
        QCOMPARE(test::footer(w, u"JSHJ"_s), totals.at(2));
    }

    void supplierRows_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QStringList>("suppliers");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        QTest::newRow("receipts and returns") << u"TfrmGYSJHDHZ"_s << QStringList{u"华东五金"_s, u"华北建材"_s}
                                              << QStringList{u"420.00"_s, u"0.00"_s} << u"420.00"_s;
        QTest::newRow("orders") << u"TfrmGYSJDDHZ"_s << QStringList{u"华东五金"_s} << QStringList{u"50.00"_s} << u"50.00"_s;
    }

    void supplierRows()
    {
        QFETCH(QString, cls);
        QFETCH(QStringList, suppliers);
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(cls, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        QCOMPARE(test::gridValues(w, u"WLDWMC"_s), suppliers);
        QCOMPARE(test::gridValues(w, u"JE"_s), amounts);
        QCOMPARE(test::footer(w, u"JE"_s), total);
        // Quantities of several goods and units do not add up: hidden, and not read, at first.
        DataGrid *g = w->cxGrid1DBTableView1;
        QVERIFY(!g->isColumnVisible(g->columnIndex(u"SL"_s)));
        QVERIFY(!g->isColumnVisible(g->columnIndex(u"DJ"_s)));
        QVERIFY(g->model()->fieldIndex(u"SL"_s) < 0);
        // No audit box: the summary reads audited orders only.
        QVERIFY(!w->cbbSH);
    }

    // A date range holds its first and its last day: last month's receipt of one 电钻 (JH3) is
    // summed by a range of its day alone, by one beginning on it and by one ending on it.
    void dateRangeHoldsBothEnds_data()
    {
        test::addDateRangeColumns();  // days from JH3's day
        test::addDateRangeRows();
    }
    void dateRangeHoldsBothEnds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, found);
        const QDate day = SqlScalar(u"SELECT DJRQ FROM DJ WHERE ID=?"_s, {book.id.value(u"JH3"_s)}).toDate();
        QVERIFY(day.isValid());
        std::unique_ptr<TfrmHPJHDHZ> w(new TfrmHPJHDHZ(nullptr));
        w->dtBegin->setDate(day.addDays(from));
        w->dtEnd->setDate(day.addDays(to));
        test::showColumns(w.get(), {u"SL"_s});
        QCOMPARE(test::gridValues(w.get(), u"SL"_s), found ? QStringList{u"1"_s} : QStringList());
    }

    void detailOfAGoodsRowAddsUpToIt()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmHPJHDHZ> w(new TfrmHPJHDHZ(nullptr));
        w->cbbDWID->setValue(book.s1);
        QVERIFY(w->btnCXClick());
        // The drill in pieces: the row of 17 and the row of 2 boxes.
        QCOMPARE(test::gridValues(w.get(), u"SL"_s), (QStringList{u"17"_s, u"2"_s, u"5"_s}));
        w->cxGrid1DBTableView1->setCurrentRow(0);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        QPointer<TfrmJHDMX> detail = frmJHDMX;
        QVERIFY(detail);
        QCOMPARE(detail->cbbHPID->value().toLongLong(), book.goodsA);
        QCOMPARE(detail->cbbDWID->value().toLongLong(), book.s1);
        QCOMPARE(test::gridValues(detail, u"DJBH"_s), book.numbers({u"JH1"_s, u"JT1"_s}));
        QCOMPARE(test::footer(detail, u"SL"_s), u"17"_s);
        QCOMPARE(test::footer(detail, u"JE"_s), u"170.00"_s);
        QCOMPARE(detail->filters().iDWIDL, int(book.ge));
        // Another goods item drops the unit with the goods it belonged to.
        detail->cbbHPID->setValue(book.goodsB);
        QVERIFY(detail->btnCXClick());
        QCOMPARE(test::footer(detail, u"SL"_s), u"5"_s);
        QCOMPARE(detail->filters().iDWIDL, 0);

        // The boxes row, by a double-click on its name.
        const int name = w->cxGrid1DBTableView1->model()->columnOfField(u"HPMC"_s);
        emit w->cxGrid1DBTableView1->rowDoubleClicked(1, name);
        QVERIFY(frmJHDMX && frmJHDMX != detail);
        QCOMPARE(test::gridValues(frmJHDMX, u"DWMC"_s), QStringList{u"箱"_s});
        QCOMPARE(test::footer(frmJHDMX, u"SL"_s), u"2"_s);
        QCOMPARE(rec.texts(), QStringList());

        // The details close with the summary.
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!detail);
        QVERIFY(!frmJHDMX);
    }

    void detailOfASupplierRow()
    {
        std::unique_ptr<TfrmGYSJDDHZ> w(new TfrmGYSJDDHZ(nullptr));
        w->cxCheckBox1->setChecked(false);
        QVERIFY(w->btnCXClick());
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        TfrmJDDMX *detail = frmJDDMX;
        QVERIFY(detail);
        QCOMPARE(detail->i_DJLB, 1);
        QVERIFY(!detail->cxCheckBox1->isChecked());
        QCOMPARE(detail->cbbDWID->value().toLongLong(), book.s1);
        QCOMPARE(test::gridValues(detail, u"DJBH"_s), book.numbers({u"JD1"_s}));
    }
};

QTEST_MAIN(TestPurchaseSummaries)
#include "tst_purchasesummaries.moc"
