// The sales lists and line details on a small book: rows and footers per window and filter set,
// the cost and gross margin of sale and return lines, the customer box and its picker.
#include "../purchasing/ReportFixture.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/access/Rights.h"
#include "sales/RegisterSales.h"
#include "sales/uXSDMX.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

// Opens the sales windows on one small report book and compares their grid cells and footers, as
// formatted text, with hand-worked figures. The book is made once and shared by the tests; QtTest
// runs them in the order declared. A test sets the filters through the window's boxes or through
// ReportArgs, has it query, then reads the grid. marginBeforeTax adds documents to the shared
// book, but dates them three months back, outside the current month that the line tests ask for.
class TestSalesReports : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::ReportBook book;


private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(test::openReportBook(db, book));
        RegisterSalesWindows();
    }

    void cleanupTestCase()
    {
        // A failed check returns from its test at once, so a runner set there may still be
        // installed; it holds references to that test's locals.
        SetModalRunner(nullptr);
        db.drop();
    }

    // audit is the filter value: -1 for no filter, 0 audited, 1 unaudited. The first total is
    // 100.00 + 0.00 + 3.00 = 103.00, and the 3.00 is the unaudited XS3 that the second row finds
    // alone.
    void lists_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("audit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("sales, audited or not") << u"TfrmXSDCX"_s << -1 << QStringList{u"XS1"_s, u"XS2"_s, u"XS3"_s} << u"103.00"_s;
        QTest::newRow("unaudited sales") << u"TfrmXSDCX"_s << 1 << QStringList{u"XS3"_s} << u"3.00"_s;
        QTest::newRow("sales returns") << u"TfrmXTDCX"_s << -1 << QStringList{u"XT1"_s} << u"50.00"_s;
        QTest::newRow("sales orders") << u"TfrmXDDCX"_s << 0 << QStringList{u"XD1"_s} << u"72.00"_s;
    }

    void lists()
    {
        QFETCH(QString, cls);
        QFETCH(int, audit);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        // Made before the window, so that messages raised while it opens are recorded too.
        MessageRecorder rec;
        std::unique_ptr<QWidget> owner(CreateRegisteredWindow(cls, nullptr));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        // The box starts with its blank entry, so the filter value sits one lower than the index:
        // -1 picks 0, 1 picks 2.
        w->cbbSH->setCurrentIndex(audit + 1);
        QVERIFY(w->btnCXClick());
        QCOMPARE(test::gridValues(w, u"DJBH"_s), book.numbers(rows));
        QCOMPARE(test::footer(w, u"JE"_s), total);
        QCOMPARE(rec.texts(), QStringList());
    }

    void saleLinesWithMargin()
    {
        std::unique_ptr<TfrmXSDMX> w(new TfrmXSDMX(nullptr, ReportArgs::CurrentMonth()));
        DataGrid *g = w->cxGrid1DBTableView1;
        g->setColumnVisible(g->columnIndex(u"JSHJ"_s), true);
        QVERIFY(w->btnCXClick());
        // The sale, a free line, and half the sale returned: the return's amounts and cost
        // negative, its margin rate the sale's; the free line has no rate.
        QCOMPARE(test::gridValues(w.get(), u"DJBH"_s), book.numbers({u"XS1"_s, u"XS2"_s, u"XT1"_s}));
        QCOMPARE(test::gridValues(w.get(), u"SL"_s), (QStringList{u"10"_s, u"1"_s, u"-5"_s}));
        QCOMPARE(test::gridValues(w.get(), u"DJ"_s), (QStringList{u"10"_s, u"0"_s, u"10"_s}));
        QCOMPARE(test::gridValues(w.get(), u"JSHJ"_s), (QStringList{u"100.00"_s, u"0.00"_s, u"-50.00"_s}));
        QCOMPARE(test::gridValues(w.get(), u"CBJE"_s), (QStringList{u"60.00"_s, u"7.00"_s, u"-30.00"_s}));
        QCOMPARE(test::gridValues(w.get(), u"XSML"_s), (QStringList{u"40.00"_s, u"-7.00"_s, u"-20.00"_s}));
        // The rate is margin over amount: 40 / 100 gives 40, and -20 / -50 gives 40 again. The
        // free line would divide by 0, so its cell stays empty.
        QCOMPARE(test::gridValues(w.get(), u"XSMLL"_s), (QStringList{u"40"_s, QString(), u"40"_s}));
        QCOMPARE(test::footer(w.get(), u"SL"_s), u"6"_s);
        QCOMPARE(test::footer(w.get(), u"JSHJ"_s), u"50.00"_s);
        QCOMPARE(test::footer(w.get(), u"CBJE"_s), u"37.00"_s);
        // 40 - 7 - 20 = 13, which is also the footers' 50 - 37. Rates do not add up, so their
        // footer is empty.
        QCOMPARE(test::footer(w.get(), u"XSML"_s), u"13.00"_s);
        QCOMPARE(test::footer(w.get(), u"XSMLL"_s), QString());
        // The customer box offers customers only.
        const auto partners = LookupSource::shared(u"WLDW"_s);
        QCOMPARE(partners->rowCount(), 2);
        for (int r = 0; r < partners->rowCount(); ++r)
            QCOMPARE(partners->value(r, u"DWLB"_s).toInt(), 1);
    }

    // The margin is taken before tax, as the cost is: goods sold at exactly their cost earn
    // nothing, whatever VAT the customer paid on them.
    void marginBeforeTax()
    {
        const QDate day = QDate::currentDate().addMonths(-3);
        test::TaxedSaleAtCost sale;
        QVERIFY(sale.make(book, day));
        ReportArgs args;
        // One day as both ends of the period keeps the book's other sales out.
        args.tBegin = args.tEnd = day;
        std::unique_ptr<TfrmXSDMX> w(new TfrmXSDMX(nullptr, args));
        DataGrid *g = w->cxGrid1DBTableView1;
        g->setColumnVisible(g->columnIndex(u"JSHJ"_s), true);
        QVERIFY(w->btnCXClick());
        QCOMPARE(test::gridValues(w.get(), u"JSHJ"_s), (QStringList{u"113.00"_s, u"113.00"_s}));
        QCOMPARE(test::gridValues(w.get(), u"CBJE"_s), (QStringList{u"100.00"_s, u"60.00"_s}));
        // 113.00 holds 13.00 of tax, so the margins are 100 - 100 = 0 and 100 - 60 = 40. Taken
        // from the amount with tax they would be 13 and 53.
        QCOMPARE(test::gridValues(w.get(), u"XSML"_s), (QStringList{u"0.00"_s, u"40.00"_s}));
        QCOMPARE(test::gridValues(w.get(), u"XSMLL"_s), (QStringList{u"0"_s, u"40"_s}));
        QCOMPARE(test::footer(w.get(), u"XSML"_s), u"40.00"_s);
    }

    void orderLinesAndCustomerPicker()
    {
        QVariantMap asked;
        // A bare dialog stands in for the customer picker under its registered name.
        RegisterWindow(u"TfrmKHXZ"_s, [&asked](QWidget *owner) {
            auto *d = new QDialog(owner);
            (new QPushButton(d))->setObjectName(u"btnCX"_s);
            return d;
        });
        // Answers for the operator without an event loop: it notes the partner class asked for and
        // hands back c1 through the dialog's properties.
        SetModalRunner([&](QDialog *d) {
            asked.insert(u"i_DWLB"_s, d->property("i_DWLB"));
            d->setProperty("b_Ret", true);
            d->setProperty("i_KHID", book.c1);
            return int(QDialog::Accepted);
        });
        ReportArgs a = ReportArgs::CurrentMonth();
        a.iDJLB = 4;
        std::unique_ptr<QWidget> owner(CreateReportWindow(u"TfrmXDDMX"_s, nullptr, a));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        // The rows are there without btnCXClick: the window queries as it opens.
        QCOMPARE(test::gridValues(w, u"DJBH"_s), book.numbers({u"XD1"_s}));
        QCOMPARE(test::footer(w, u"JE"_s), u"72.00"_s);
        emit w->cbbDWID->doubleClicked();
        QCOMPARE(asked.value(u"i_DWLB"_s).toInt(), 1);
        QCOMPARE(w->cbbDWID->value().toLongLong(), book.c1);
        // XD1 is not an order of c2, so the new query must come back empty.
        w->cbbDWID->setValue(book.c2);
        QVERIFY(w->btnCXClick());
        QCOMPARE(w->cxGrid1DBTableView1->model()->rows(), 0);
        // The runner refers to asked, which ends with this method.
        SetModalRunner(nullptr);
    }
};

QTEST_MAIN(TestSalesReports)
#include "tst_salesreports.moc"
