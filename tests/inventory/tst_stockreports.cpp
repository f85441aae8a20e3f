// The stock reports on a small book of every stock document: the rows and footers each filter
// set gives per family (lists, line details, goods summaries, ledger, movement summary, current
// stock), the document a row opens, and the windows of the navigation.
#include "StockBook.h"
#include "TestDb.h"

#include "../purchasing/ReportFixture.h"
#include "core/db/Catalogue.h"
#include "core/db/Formats.h"
#include "inventory/RegisterStockReports.h"
#include "inventory/StockReports.h"
#include "ui/GridView.h"
#include "ui/LookupEdit.h"
#include "ui/ReportFilterPanel.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <map>
#include <random>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// A note of one document window that a report asked for. The QPointer turns null when the window's
// owner deletes it, so the note can outlive the window.
struct Opened {
    QString cls, number;
    QPointer<QWidget> window;
};
QList<Opened> g_opened;

// The arguments reach windows registered as WindowKind::Report; for the other kinds they are
// ignored, and filters have to be set in the boxes. The window has no owner, so the caller must
// delete it. The result is null when the window made is not a ReportWindow.
ReportWindow *open(const QString &cls, const ReportArgs &args = ReportArgs::CurrentMonth())
{
    QWidget *w = RegisteredKind(cls) == WindowKind::Report ? CreateReportWindow(cls, nullptr, args)
                                                            : CreateRegisteredWindow(cls, nullptr);
    return qobject_cast<ReportWindow *>(w);
}

QStringList texts(ReportWindow *w, const QString &field) { return test::gridValues(w, field); }

// With KALMOR_SHOTS naming a folder, the window as drawn, to look at.
void shot(QWidget *w, const QString &name)
{
    // Without the variable nothing is resized or drawn, so ordinary runs skip this.
    if (qEnvironmentVariableIsEmpty("KALMOR_SHOTS"))
        return;
    w->resize(1100, 500);
    w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u'/' + name + u".png"_s);
}

// Shows a column the layout hides (hidden columns are not read) for the next query.
void showColumn(ReportWindow *w, const QString &field)
{
    w->cxGrid1DBTableView1->setColumnVisible(w->cxGrid1DBTableView1->columnIndex(field), true);
}

}  // namespace

// One stock book is made in initTestCase and read by nearly every test, so the expected numbers
// all come from the same few documents and can be set against each other: a list's total, its line
// details, the ledger and the movement summary. Tests that add documents, warehouses or stock rows
// remove them again, because leftovers would change the figures of later tests. Tests open a
// window, set filters through its boxes or its ReportArgs, and compare columns and footers as
// shown.
class TestStockReports : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::StockBook book;

    // An unknown or empty key gives an invalid QVariant. Put into a box it means no choice;
    // through toLongLong() it becomes 0, which the ReportArgs in these tests use for no filter.
    QVariant idOf(const QString &key) const
    {
        const QHash<QString, qint64> ids{{u"A"_s, book.goodsA}, {u"B"_s, book.goodsB}, {u"G"_s, book.goodsG},
                                         {u"main"_s, book.main}, {u"branch"_s, book.branch},
                                         {u"S"_s, book.supplier}, {u"C"_s, book.customer}};
        return ids.contains(key) ? QVariant(ids.value(key)) : QVariant();
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(db.create());
        CurCZYID = 1;
        // The book comes after CurCZYID is set and before any window is made. An empty id table is
        // taken as a failure to build it, and stops the run here.
        book = test::makeStockBook();
        QVERIFY(!book.id.isEmpty());
        RegisterStockReports();
        for (int djlb = 1; djlb <= 19; ++djlb) {
            const QString cls = DocumentWindowClass(djlb);
            // Plain widgets take the place of the document editors, so a test can see which class
            // and number a report asked for without loading a document. The lambda holds cls by
            // value because it runs long after this loop has ended.
            RegisterDocumentWindow(cls, [cls](QWidget *owner, const QString &number) {
                auto *w = new QWidget(owner);
                g_opened << Opened{cls, number, w};
                return w;
            });
        }
    }

    void cleanupTestCase() { db.drop(); }

    void cleanup()
    {
        // The pointer is null when a window has already gone with its report, and deleting null
        // does nothing. One that still has an owner leaves it when deleted.
        for (const Opened &o : g_opened)
            delete o.window.data();
        g_opened.clear();
    }

    void lists_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("warehouse2");
        QTest::addColumn<int>("audit");  // -1 none, 0 已审, 1 未审
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");  // empty: no amount column

        // The totals fit together: QR1 is worth 178.00 and the unaudited QR2 15.00, giving 193.00.
        // The next row drops the date range and QR2 and gains QR3 at 2.00, giving 180.00.
        QTest::newRow("stock-in of the month, audited or not")
            << u"TfrmQTRKDCX"_s << true << QString() << QString() << -1 << QStringList{u"QR1"_s, u"QR2"_s} << u"193.00"_s;
        // With the range off, QR3 appears, which the month's list above does not show.
        QTest::newRow("stock-in, every date, audited")
            << u"TfrmQTRKDCX"_s << false << QString() << QString() << 0 << QStringList{u"QR1"_s, u"QR3"_s} << u"180.00"_s;
        QTest::newRow("stock-in, unaudited") << u"TfrmQTRKDCX"_s << false << QString() << QString() << 1
                                             << QStringList{u"QR2"_s} << u"15.00"_s;
        QTest::newRow("transfers out of main") << u"TfrmDBDCX"_s << true << u"main"_s << QString() << -1
                                               << QStringList{u"DB1"_s} << u"20.00"_s;
        // The same documents seen from the other warehouse box: DB1 leaves main and DB2 enters it,
        // so a mix-up of the two boxes would swap the results.
        QTest::newRow("transfers into main") << u"TfrmDBDCX"_s << true << QString() << u"main"_s << -1
                                             << QStringList{u"DB2"_s} << u"2.00"_s;
        // An empty total tells lists() that the grid must have no amount column at all, which is
        // not the same as a total of 0.00.
        QTest::newRow("assembly: no amount") << u"TfrmZZCFDCX"_s << true << QString() << QString() << -1
                                             << QStringList{u"ZZ1"_s} << QString();
        QTest::newRow("stock count: no amount") << u"TfrmKCPDCX"_s << true << QString() << QString() << -1
                                                << QStringList{u"PD1"_s} << QString();
        QTest::newRow("price adjustments") << u"TfrmTJDCX"_s << true << QString() << QString() << -1
                                           << QStringList{u"TJ1"_s} << u"50.00"_s;
        QTest::newRow("loss") << u"TfrmBSDCX"_s << true << QString() << QString() << -1 << QStringList{u"BS1"_s} << u"2.00"_s;
        QTest::newRow("surplus of the branch") << u"TfrmBYDCX"_s << true << u"branch"_s << QString() << -1
                                               << QStringList{u"BY1"_s} << u"5.00"_s;
        // BY1 belongs to the branch. An empty list still shows 0.00 in the footer, and lists()
        // then expects the button for opening a document to be disabled.
        QTest::newRow("surplus of main") << u"TfrmBYDCX"_s << true << u"main"_s << QString() << -1 << QStringList()
                                         << u"0.00"_s;
        QTest::newRow("opening stock") << u"TfrmQCKCDCX"_s << true << QString() << QString() << -1
                                       << QStringList{u"QCK1"_s} << u"40.00"_s;
        QTest::newRow("stock-out") << u"TfrmQTCKDCX"_s << true << QString() << QString() << -1 << QStringList{u"QC1"_s}
                                   << u"25.00"_s;
    }

    void lists()
    {
        QFETCH(QString, cls);
        QFETCH(bool, range);
        QFETCH(QString, warehouse);
        QFETCH(QString, warehouse2);
        QFETCH(int, audit);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);

        MessageRecorder rec;
        // Filters are set after opening and take effect with the click on btnCX further down, so
        // what the window lists on opening does not matter here.
        std::unique_ptr<ReportWindow> w(open(cls));
        QVERIFY(w);
        w->cxCheckBox1->setChecked(range);
        w->cbbCKID->setValue(idOf(warehouse));
        // Lists without a second warehouse leave this pointer null.
        if (w->cbbCKID2)
            w->cbbCKID2->setValue(idOf(warehouse2));
        // The box has an entry for no filter first, so the column's -1, 0 and 1 become the indexes
        // 0, 1 and 2.
        w->cbbSH->setCurrentIndex(audit + 1);
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(texts(w.get(), u"DJBH"_s), rows);
        // The date column's footer counts the rows; the amount column's footer adds them up.
        QCOMPARE(test::footer(w.get(), u"DJRQ"_s), QString::number(rows.size()));
        const int je = w->cxGrid1DBTableView1->model()->columnOfField(u"JE"_s);
        // columnOfField gives a negative number for a field the grid does not have. The column
        // must be there exactly when the data row names a total.
        QCOMPARE(je >= 0, !total.isEmpty());
        if (je >= 0)
            QCOMPARE(test::footer(w.get(), u"JE"_s), total);
        QCOMPARE(w->btnDJ->isEnabled(), !rows.isEmpty());
    }

    void listPanels()
    {
        // The price adjustment list shows the partner column but has no partner box; the
        // opening-stock list offers suppliers only.
        std::unique_ptr<ReportWindow> tj(open(u"TfrmTJDCX"_s));
        QVERIFY(!tj->cbbDWID);
        QVERIFY(tj->cxGrid1DBTableView1->model()->columnOfField(u"DWMC"_s) >= 0);
        std::unique_ptr<ReportWindow> qc(open(u"TfrmQCKCDCX"_s));
        // The index depends on the order of the filters in this kind. A filter put in before the
        // partner would move it.
        QCOMPARE(qc->kind().filters.at(1).partnerKind, 2);
    }

    void openingByClick_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a count opens on one click") << u"TfrmKCPDCX"_s << false << u"TfrmKCPD"_s;
        QTest::newRow("a stock-in does not") << u"TfrmQTRKDCX"_s << false << QString();
        QTest::newRow("a stock-in opens on a double-click") << u"TfrmQTRKDCX"_s << true << u"TfrmQTRKD"_s;
    }

    void openingByClick()
    {
        QFETCH(QString, cls);
        QFETCH(bool, doubleClick);
        QFETCH(QString, opened);
        std::unique_ptr<ReportWindow> w(open(cls));
        GridView *v = w->cxGrid1DBTableView1->view();
        // No query is run here: the test relies on the window listing the current month by itself
        // when it opens, so that row 0 exists.
        const QModelIndex cell = v->model()->index(0, w->cxGrid1DBTableView1->model()->columnOfField(u"DJBH"_s));
        // The signals are sent directly because the window is not shown, so no mouse position is
        // needed to hit the cell.
        if (doubleClick)
            emit w->cxGrid1DBTableView1->rowDoubleClicked(0, cell.column());
        else
            emit v->clicked(cell);
        // A single click on a stock-in must leave the list empty. This also catches a double-click
        // that opens the document twice.
        QCOMPARE(g_opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(g_opened.first().cls, opened);
    }

    // Unlike the ledger, these reports show quantities without a sign. The stock-in amounts are
    // 50.00, 120.00 and 8.00, which make the 178.00 of QR1.
    void details_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("lineKind");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("warehouse2");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("totalSL");
        QTest::addColumn<QString>("totalJE");  // empty: no amount column

        // Audited lines of the month, as stored (no sign), oldest document first.
        QTest::newRow("stock-in lines") << u"TfrmQTRKDMX"_s << 0 << QString() << QString() << QString()
                                        << QStringList{u"10"_s, u"2"_s, u"4"_s} << u"16"_s << u"178.00"_s;
        QTest::newRow("stock-out, positive") << u"TfrmQTCKDMX"_s << 0 << QString() << QString() << QString()
                                             << QStringList{u"5"_s} << u"5"_s << u"25.00"_s;
        // With both warehouses set, DB2 drops out because it goes the other way.
        QTest::newRow("transfer from main to branch") << u"TfrmDBDMX"_s << 0 << QString() << u"main"_s << u"branch"_s
                                                      << QStringList{u"4"_s} << u"4"_s << u"20.00"_s;
        QTest::newRow("assembly components") << u"TfrmZZCFDMX"_s << 1101 << QString() << QString() << QString()
                                             << QStringList{u"2"_s} << u"2"_s << u"10.00"_s;
        // The product comes in at what its components cost: one piece at 10.00 against two
        // components at 5 each.
        QTest::newRow("assembly products") << u"TfrmZZCFDMX"_s << 1102 << QString() << QString() << QString()
                                           << QStringList{u"1"_s} << u"1"_s << u"10.00"_s;
        // The empty last column means that the grid must not have an amount column, as in the
        // lists.
        QTest::newRow("price adjustment: no amounts") << u"TfrmTJDMX"_s << 0 << QString() << QString() << QString()
                                                      << QStringList{u"10"_s} << u"10"_s << QString();
        QTest::newRow("loss of B") << u"TfrmBSDMX"_s << 0 << u"B"_s << QString() << QString() << QStringList{u"1"_s}
                                   << u"1"_s << u"2.00"_s;
        QTest::newRow("surplus of main") << u"TfrmBYDMX"_s << 0 << QString() << u"main"_s << QString() << QStringList()
                                         << u"0"_s << u"0.00"_s;
    }

    // Here the filters travel in the ReportArgs and no button is pressed, so the window must apply
    // them to its boxes and run the query while it is being made.
    void details()
    {
        QFETCH(QString, cls);
        QFETCH(int, lineKind);
        QFETCH(QString, goods);
        QFETCH(QString, warehouse);
        QFETCH(QString, warehouse2);
        QFETCH(QStringList, quantities);
        QFETCH(QString, totalSL);
        QFETCH(QString, totalJE);

        MessageRecorder rec;
        ReportArgs args = ReportArgs::CurrentMonth();
        args.iDJLBL = lineKind;
        // ReportArgs holds its ids as int, hence the cast. A key left empty becomes 0 and filters
        // nothing.
        args.iHPID = int(idOf(goods).toLongLong());
        args.iCKID = int(idOf(warehouse).toLongLong());
        args.iCKID2 = int(idOf(warehouse2).toLongLong());
        std::unique_ptr<ReportWindow> w(open(cls, args));
        QVERIFY(w);
        // The box must show the line kind given in the arguments, or a second query would list
        // something other than the first: 1101 is 出库, 1102 is 入库.
        if (lineKind)
            QCOMPARE(w->panel->choice(u"cbbDJLB"_s)->currentText(), lineKind == 1101 ? u"出库"_s : u"入库"_s);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(texts(w.get(), u"SL"_s), quantities);
        QCOMPARE(test::footer(w.get(), u"SL"_s), totalSL);
        const int je = w->cxGrid1DBTableView1->model()->columnOfField(u"JE"_s);
        QCOMPARE(je >= 0, !totalJE.isEmpty());
        if (je >= 0)
            QCOMPARE(test::footer(w.get(), u"JE"_s), totalJE);
    }

    void priceAdjustmentSummary()
    {
        std::unique_ptr<ReportWindow> w(open(u"TfrmHPTJDHZ"_s));
        QCOMPARE(texts(w.get(), u"HPMC"_s), QStringList{u"电钻"_s});
        QCOMPARE(texts(w.get(), u"DJ"_s), QStringList{u"5"_s});
        QCOMPARE(texts(w.get(), u"ZHDJ"_s), QStringList{u"6"_s});
        // Ten pieces go from 5 to 6, so the difference is (6 - 5) x 10 = 10.00. The list of price
        // adjustments shows 50.00 for the same document, its value at the old price.
        QCOMPARE(texts(w.get(), u"CEJE"_s), QStringList{u"10.00"_s});
    }

    void summaryRowsAndDetail()
    {
        // A goods item in two units gives two rows with their own average price; 明细 opens the
        // stock-in lines of the goods of the row, every unit, with the summary's filters.
        std::unique_ptr<ReportWindow> w(open(u"TfrmHPQTRKDHZ"_s));
        // The doubled parentheses are needed: the macro would otherwise split the braced list at
        // its commas.
        QCOMPARE(texts(w.get(), u"HPMC"_s), (QStringList{u"电钻"_s, u"电钻"_s, u"螺丝"_s}));
        // The averages are 50.00 / 10 = 5 and 120.00 / 2 = 60 for 电钻 in its two units, and 8.00 /
        // 4 = 2 for 螺丝.
        QCOMPARE(texts(w.get(), u"DJ"_s), (QStringList{u"5"_s, u"60"_s, u"2"_s}));
        QCOMPARE(test::footer(w.get(), u"HPBH"_s), u"3"_s);
        QCOMPARE(test::footer(w.get(), u"JE"_s), u"178.00"_s);
        // The warehouse is set, queried and emptied again so that a stale value would show: the
        // detail window must come up with warehouse 0, not with main.
        w->cbbCKID->setValue(book.main);
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        w->cbbCKID->setValue(QVariant());
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        // Row 1 is 电钻 in its second unit. The detail must still list both of its lines, 10 and 2,
        // since it filters by goods and not by unit.
        w->cxGrid1DBTableView1->setCurrentRow(1);
        QPointer<ReportWindow> detail(qobject_cast<ReportWindow *>(
            w->findChild<QWidget *>(u"frmQTRKDMX"_s)));
        // No such child may exist yet, so the one found after the click was opened by the button.
        QVERIFY(!detail);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        // The detail window is a direct child of the summary under this object name. If there were
        // several, the loop would keep the last one found.
        for (QWidget *c : w->findChildren<QWidget *>(u"frmQTRKDMX"_s, Qt::FindDirectChildrenOnly))
            detail = qobject_cast<ReportWindow *>(c);
        QVERIFY(detail);
        QCOMPARE(detail->filters().iHPID, int(book.goodsA));
        QCOMPARE(detail->filters().iCKID, 0);
        QCOMPARE(texts(detail, u"SL"_s), (QStringList{u"10"_s, u"2"_s}));
    }

    void ledger_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("quantities");
        // The price is the amount divided by the quantity: 36.00 / 8 = 4.5 for the receipt and
        // 26.50 / 5 = 5.3 for the sale. Both are signed alike, so the price of an outgoing row
        // stays positive. With quantity 0 there is no price and the cell is empty.
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QStringList>("amounts");
        // The footers are the signed sums. For A that is 10 + 2 - 5 - 4 + 4 + 0 - 2 + 1 + 8 = 14,
        // whatever the unit of the line, and the amounts come to 190.00.
        QTest::addColumn<QString>("totalSL");
        QTest::addColumn<QString>("totalJE");

        // What the stock moved, at cost: the receipt at its discounted amount, the sale at what
        // its goods cost (26.50), not at what it sold for (35.00).
        QTest::newRow("a receipt of 8 and a sale of 5")
            << u"G"_s << true << QStringList{u"进货单"_s, u"销售单"_s} << QStringList{u"8"_s, u"-5"_s}
            << QStringList{u"4.5"_s, u"5.3"_s} << QStringList{u"36.00"_s, u"-26.50"_s} << u"3"_s << u"9.50"_s;
        // A transfer as two rows, out of main and into the branch; the price adjustment at what it
        // revalued, quantity 0; no count; the unaudited QR2 left out; the stock-out and the
        // assembly's component negative.
        QTest::newRow("A, every date")
            << u"A"_s << false
            << QStringList{u"其他入库单"_s, u"其他入库单"_s, u"其他出库单"_s, u"调拨单"_s, u"调拨单"_s,
                           u"调价单"_s,     u"组装拆分单"_s, u"报溢单"_s,     u"期初库存"_s}
            << QStringList{u"10"_s, u"2"_s, u"-5"_s, u"-4"_s, u"4"_s, u"0"_s, u"-2"_s, u"1"_s, u"8"_s}
            << QStringList{u"5"_s, u"60"_s, u"5"_s, u"5"_s, u"5"_s, QString(), u"5"_s, u"5"_s, u"5"_s}
            << QStringList{u"50.00"_s, u"120.00"_s, u"-25.00"_s, u"-20.00"_s, u"20.00"_s, u"10.00"_s, u"-10.00"_s,
                           u"5.00"_s, u"40.00"_s}
            << u"14"_s << u"190.00"_s;
        // The transfer's two rows cancel, so the total is 4 + 1 - 1 = 4 and the amount 8.00 +
        // 10.00 - 2.00 = 16.00. The assembled product counts as incoming here, while its component
        // A is negative in the case above.
        QTest::newRow("B of the month")
            << u"B"_s << true << QStringList{u"其他入库单"_s, u"调拨单"_s, u"调拨单"_s, u"组装拆分单"_s, u"报损单"_s}
            << QStringList{u"4"_s, u"-1"_s, u"1"_s, u"1"_s, u"-1"_s} << QStringList{u"2"_s, u"2"_s, u"2"_s, u"10"_s, u"2"_s}
            << QStringList{u"8.00"_s, u"-2.00"_s, u"2.00"_s, u"10.00"_s, u"-2.00"_s} << u"4"_s << u"16.00"_s;
    }

    // The columns are compared one after the other in full, so the order of the rows is tested as
    // well. The ledger runs with its arguments as it opens; no button is pressed.
    void ledger()
    {
        QFETCH(QString, goods);
        QFETCH(bool, range);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, amounts);
        QFETCH(QString, totalSL);
        QFETCH(QString, totalJE);
        ReportArgs args = ReportArgs::CurrentMonth();
        // bCh switches the date range on or off; the dates in the arguments stay those of the
        // current month either way.
        args.bCh = range;
        args.iHPID = int(idOf(goods).toLongLong());
        std::unique_ptr<ReportWindow> w(open(u"TfrmKCMX"_s, args));
        QCOMPARE(texts(w.get(), u"DJLBC"_s), labels);
        QCOMPARE(texts(w.get(), u"SL"_s), quantities);
        QCOMPARE(texts(w.get(), u"DJ"_s), prices);
        QCOMPARE(texts(w.get(), u"JE"_s), amounts);
        QCOMPARE(test::footer(w.get(), u"DJLBC"_s), QString::number(labels.size()));
        shot(w.get(), u"kcmx-"_s + goods);
        QCOMPARE(test::footer(w.get(), u"SL"_s), totalSL);
        QCOMPARE(test::footer(w.get(), u"JE"_s), totalJE);
    }

    // The row numbers follow the ledger's order, counted from 0. For A, rows 3 and 4 are the two
    // sides of the transfer and row 5 is the price adjustment. A document added to the book ahead
    // of them would shift these numbers.
    void ledgerOpensTheDocumentOfItsCategory_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("number");
        QTest::newRow("a sale") << u"G"_s << 1 << u"TfrmXSD"_s << u"XS1"_s;
        QTest::newRow("a transfer, its receiving side") << u"A"_s << 4 << u"TfrmDBD"_s << u"DB1"_s;
        QTest::newRow("a price adjustment") << u"A"_s << 5 << u"TfrmTJD"_s << u"TJ1"_s;
    }
    void ledgerOpensTheDocumentOfItsCategory()
    {
        QFETCH(QString, goods);
        QFETCH(int, row);
        QFETCH(QString, cls);
        QFETCH(QString, number);
        ReportArgs args = ReportArgs::CurrentMonth();
        args.iHPID = int(idOf(goods).toLongLong());
        std::unique_ptr<ReportWindow> w(open(u"TfrmKCMX"_s, args));
        w->cxGrid1DBTableView1->setCurrentRow(row);
        // The rows of one ledger belong to different kinds of document, so the class to open has
        // to come from the row and cannot be fixed for the window.
        QTest::mouseClick(w->btnDJ, Qt::LeftButton);
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened.first().cls, cls);
        QCOMPARE(g_opened.first().number, number);
    }

    void movementSummary()
    {
        // Signed as the ledger signs them, at cost: 8 in and 5 out make 3, worth 36.00 - 26.50;
        // 明细 opens the ledger of the goods over every warehouse after the warehouse box was
        // emptied, and its footers are the row.
        MessageRecorder rec;
        std::unique_ptr<ReportWindow> w(open(u"TfrmKCHZ"_s));
        // This has to come before the query below, because a hidden column is not read.
        showColumn(w.get(), u"FSL"_s);
        w->cbbHPID->setValue(book.goodsG);
        w->cbbCKID->setValue(book.main);
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QCOMPARE(texts(w.get(), u"SL"_s), QStringList{u"3"_s});
        QCOMPARE(texts(w.get(), u"JE"_s), QStringList{u"9.50"_s});
        // The auxiliary column is signed like the quantity: 2 in and 1 out leave 1, as the ledger
        // shows further down.
        QCOMPARE(texts(w.get(), u"FSL"_s), QStringList{u"1"_s});
        QCOMPARE(test::footer(w.get(), u"JE"_s), u"9.50"_s);
        shot(w.get(), u"kchz"_s);
        w->cbbCKID->setValue(QVariant());
        // Begin after end warns and runs: nothing in that range.
        w->dtBegin->setDate(QDate::currentDate().addDays(1));
        w->dtEnd->setDate(QDate::currentDate());
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"开始时间不能晚于结束时间，请重新选择开始时间！"_s});
        QCOMPARE(w->cxGrid1DBTableView1->model()->rows(), 0);
        // With the range off, the reversed dates no longer count, so the goods are listed again
        // and 明细 has a row to work on.
        w->cxCheckBox1->setChecked(false);
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QTest::mouseClick(w->btnMX, Qt::LeftButton);
        ReportWindow *ledger = nullptr;
        for (QWidget *c : w->findChildren<QWidget *>(u"frmKCMX"_s, Qt::FindDirectChildrenOnly))
            ledger = qobject_cast<ReportWindow *>(c);
        QVERIFY(ledger);
        // Main was chosen for the first query and then cleared. The ledger must take the filters
        // of the latest query, with no warehouse and no date range.
        QCOMPARE(ledger->filters().iCKID, 0);
        QCOMPARE(ledger->filters().bCh, false);
        QCOMPARE(texts(ledger, u"SL"_s), (QStringList{u"8"_s, u"-5"_s}));
        showColumn(ledger, u"FSL"_s);
        // The ledger ran its query when it opened, before the column was shown, so it has to run
        // again to read FSL.
        QVERIFY(ledger->btnCXClick());
        QCOMPARE(texts(ledger, u"FSL"_s), (QStringList{u"2"_s, u"-1"_s}));
        // The summary has one row for these goods, so its footers and the ledger's must agree
        // field by field.
        for (const QString &field : {u"SL"_s, u"JE"_s, u"FSL"_s})
            QCOMPARE(test::footer(ledger, field), test::footer(w.get(), field));
    }

    // Both the date range and the warehouse are tried on and off, because the warehouse decides
    // which side of a transfer counts.
    void movementSummaryAddsUpItsLines_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("warehouse");
        QTest::newRow("every date") << false << QString();
        QTest::newRow("a year ago to last month") << true << QString();
        QTest::newRow("every date, the branch") << false << u"branch"_s;
        QTest::newRow("a year ago to last month, main") << true << u"main"_s;
    }

    // Three years of documents of every category, some not audited, with quantities and amounts
    // that do not add up exactly as binary fractions: each row of the summary must be its goods
    // and unit's moving lines added up here, signed by direction, at cost, to the column's last
    // decimal; a transfer out of its warehouse and into the other, a price adjustment at its
    // value after less before. With a warehouse, the lines' sides in it.
    void movementSummaryAddsUpItsLines()
    {
        QFETCH(bool, range);
        QFETCH(QString, warehouse);
        // The guard deletes the added documents even when a failing check returns early. The HZ
        // prefix keeps the book's own documents out of the deletion, and the guard stands before
        // the first document is added.
        const auto dropHistory = qScopeGuard([] {
            ExecSQLText(u"DELETE FROM DJL WHERE ZDBH LIKE 'HZ%'"_s);
            ExecSQLText(u"DELETE FROM DJ WHERE ZDBH LIKE 'HZ%'"_s);
        });
        // The seed is fixed, so the generator gives the same run of numbers each time. Adding or
        // moving a pick() changes all the documents made after it.
        std::mt19937 rng(32);
        // Gives a number from 0 to n - 1, so n must be above 0.
        const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        const QList<int> categories{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19};
        const QList<qint64> goods{book.goodsA, book.goodsB, book.goodsG}, units{book.ge, book.xiang};
        const QDate today = QDate::currentDate();
        for (int d = 0; d < 120; ++d) {
            const int djlb = categories.at(pick(categories.size()));
            QList<test::StockLine> lines;
            // Between one and six lines: the count starts at 1 + 0 to 1 + 5 and runs down to 1.
            for (int i = 1 + pick(6); i > 0; --i) {
                test::StockLine l;
                // An assembly document holds lines of two directions, so the line carries its own
                // kind, and one document can mix components and products.
                l.djlb = djlb == DJLB::Assembly ? (pick(2) ? DJLB::AssemblyOut : DJLB::AssemblyIn) : 0;
                l.hpid = goods.at(pick(goods.size()));
                l.dwid = units.at(pick(units.size()));
                l.ckid = pick(2) ? book.main : book.branch;
                // Quantities run from 0.01 to 1000.00 in hundredths, most of which have no exact
                // binary form, so careless adding would show up in the last decimals.
                l.sl = (1 + pick(100000)) / 100.0;
                // From -10.0000 to 189.9999, so some values before an adjustment are negative. The
                // sums below use this field for price adjustments; other lines count at CBJE.
                l.je = (pick(2000000) - 100000) / 10000.0;
                l.fsl = pick(300) / 100.0;
                l.cbje = pick(2000000) / 100.0;
                // There are two warehouses to draw from, so the receiving one is the other one and
                // a transfer cannot go into its own warehouse.
                if (djlb == DJLB::Transfer)
                    l.ckid2 = l.ckid == book.main ? book.branch : book.main;
                if (djlb == DJLB::PriceAdjust)
                    l.zhje = pick(2000000) / 10000.0;
                lines << l;
            }
            // These lines carry money and no goods. They sit in the same documents as lines that
            // count, so choosing by document alone would not be enough; the line's own DJLB has to
            // be looked at.
            if (djlb == DJLB::PurchaseReceipt || djlb == DJLB::Sale)  // the money rows beside the goods
                lines << test::StockLine{djlb == DJLB::Sale ? DJLB::SalesMoney : DJLB::PurchaseMoney, 0, 0, 0, 0, 0, 0, 12.3456};
            // The dates reach back from today to 1094 days ago. About one document in five is left
            // unaudited, which the summary must leave out.
            QVERIFY(book.add(u"HZ%1"_s.arg(d), djlb, today.addDays(-pick(3 * 365)), pick(5) != 0, 0, book.main, 0, lines));
        }
        const QDate begin = today.addYears(-1), end = MonthEnd(today.addMonths(-1));
        // 0 stands for every warehouse here and in the comparisons below.
        const qint64 only = idOf(warehouse).toLongLong();

        // Added up here from the rows as stored: audited headers of the categories that move or
        // revalue stock, their goods lines, in ten-thousandths.
        const QList<int> moving{2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 19};
        // The assembly kinds are added because those lines are stored under their own kind, not
        // under that of their document.
        const QList<int> goodsLines = moving + QList<int>{DJLB::AssemblyOut, DJLB::AssemblyIn};
        // These kinds take the minus sign. Transfers and price adjustments are not here because
        // they are worked out separately below.
        const QList<int> outgoing{DJLB::PurchaseReturn, DJLB::Sale, DJLB::OtherOut, DJLB::AssemblyOut, DJLB::Loss};
        QHash<QString, bool> counted;
        QSqlQuery q;
        // Both reads take the whole tables, so the book's own documents are added up along with
        // the generated ones, as the report will do.
        QVERIFY(OpenSQL(q, u"SELECT ZDBH, DJLB, SH, DJRQ FROM DJ"_s));
        while (q.next()) {
            const QDate day = q.value(3).toDate();
            // A document counts when its category moves or revalues stock, it is audited and, with
            // a range, its day lies from begin to end, both included. A number missing from the
            // table later reads as false.
            counted.insert(q.value(0).toString(), moving.contains(q.value(1).toInt()) && q.value(2).toInt() != 0
                                                      && (!range || (day >= begin && day <= end)));
        }
        struct Sums {
            qint64 sl = 0, je = 0, fsl = 0;
        };
        std::map<std::pair<qint64, qint64>, Sums> expected;
        // Whole ten-thousandths add up exactly in qint64, where doubles would drift: 26.5 becomes
        // 265000. Rounding, not cutting off, keeps a value stored a hair below its decimal from
        // losing a step.
        const auto units4 = [](const QVariant &v) { return qint64(std::llround(Num(v) * 10000)); };
        QVERIFY(OpenSQL(q, u"SELECT ZDBH, DJLB, HPID, DWID, SL, CBJE, FSL, CKID, CKID2, JE, ZHJE FROM DJL"_s));
        while (q.next()) {
            const int djlb = q.value(1).toInt();
            if (!counted.value(q.value(0).toString()) || !goodsLines.contains(djlb))
                continue;
            // Each side in its warehouse: quantity sign, amount.
            QList<std::tuple<qint64, qint64, qint64>> sides;
            const qint64 ckid = q.value(7).toLongLong(), cost = units4(q.value(5));
            // Sign 0 keeps SL and FSL out of the sums while the change in value still counts. For
            // the book's TJ1 that is 60.00 - 50.00 = 10.00 at quantity 0.
            if (djlb == DJLB::PriceAdjust)
                sides = {{ckid, 0, units4(q.value(10)) - units4(q.value(9))}};
            else if (djlb == DJLB::Transfer)
                sides = {{ckid, -1, -cost}, {q.value(8).toLongLong(), 1, cost}};
            else
                sides = {{ckid, outgoing.contains(djlb) ? -1 : 1, outgoing.contains(djlb) ? -cost : cost}};
            for (const auto &[side, sign, amount] : sides) {
                // With a warehouse chosen, one side of a transfer falls away and the other stays;
                // without one, both count and cancel out.
                if (only != 0 && side != only)
                    continue;
                // The lookup creates the entry, so goods whose lines cancel to 0 are still
                // expected as a row. The report has to list them too, or the row counts differ.
                Sums &sums = expected[{q.value(2).toLongLong(), q.value(3).toLongLong()}];
                sums.sl += sign * units4(q.value(4));
                sums.je += amount;
                sums.fsl += sign * units4(q.value(6));
            }
        }
        // The generated lines can give three goods in two units, six pairs. Asking for more than
        // three keeps the test from passing on almost no data.
        QVERIFY(expected.size() > 3);

        std::unique_ptr<ReportWindow> w(open(u"TfrmKCHZ"_s));
        showColumn(w.get(), u"FSL"_s);
        w->cxCheckBox1->setChecked(range);
        // The dates are set even when the range is off, to show that they are then ignored.
        w->dtBegin->setDate(begin);
        w->dtEnd->setDate(end);
        w->cbbCKID->setValue(only != 0 ? QVariant(only) : QVariant());
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        const GridModel *m = w->cxGrid1DBTableView1->model();
        // Equal counts catch a pair the report leaves out; the lookup in the loop catches one it
        // should not have.
        QCOMPARE(size_t(m->rows()), expected.size());
        for (int r = 0; r < m->rows(); ++r) {
            const std::pair<qint64, qint64> key{m->value(r, u"HPID"_s).toLongLong(), m->value(r, u"DWID"_s).toLongLong()};
            QVERIFY2(expected.count(key), qPrintable(u"goods %1 in unit %2 has no moving line"_s.arg(key.first).arg(key.second)));
            // Scaling both sides compares the numbers to the fourth decimal without any tolerance.
            QCOMPARE(units4(m->value(r, u"SL"_s)), expected.at(key).sl);
            QCOMPARE(units4(m->value(r, u"JE"_s)), expected.at(key).je);
            QCOMPARE(units4(m->value(r, u"FSL"_s)), expected.at(key).fsl);
        }
    }

    void currentStock_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("quantities");
        // The cost is the amount divided by the quantity: 60 / 12 = 5, and 6 / -2 = -3 for the
        // negative stock. A quantity of 0 has no cost, so the cell is empty, but its amount still
        // counts: 60 + 3 + 6 = 69.00.
        QTest::addColumn<QStringList>("costs");
        QTest::addColumn<QString>("totalJE");
        QTest::newRow("every row, a zero quantity included")
            << QString() << QStringList{u"12"_s, u"0"_s, u"-2"_s} << QStringList{u"5"_s, QString(), u"-3"_s} << u"69.00"_s;
        QTest::newRow("a warehouse holding nothing") << u"empty"_s << QStringList() << QStringList() << u"0.00"_s;
    }

    void currentStock()
    {
        QFETCH(QString, warehouse);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, costs);
        QFETCH(QString, totalJE);
        // The rows from the book go first, so that the three inserted below are the whole stock.
        ExecSQLText(u"DELETE FROM KC"_s);
        // The warehouse is made before the window opens, so the window can know it when the box is
        // set. It is removed again at the end.
        const qint64 empty = test::addWarehouse(u"空仓"_s);
        ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (?,?,12,60), (?,?,0,3), (?,?,-2,6)"_s,
                    {book.main, book.goodsA, book.main, book.goodsB, book.branch, book.goodsA});
        std::unique_ptr<ReportWindow> w(open(u"TfrmKCCX"_s));
        w->cbbCKID->setValue(warehouse.isEmpty() ? QVariant() : QVariant(empty));
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QCOMPARE(texts(w.get(), u"SL"_s), quantities);
        QCOMPARE(texts(w.get(), u"DJ"_s), costs);
        QCOMPARE(test::footer(w.get(), u"JE"_s), totalJE);
        ExecSQLText(u"DELETE FROM CK WHERE ID=?"_s, {empty});
        ExecSQLText(u"DELETE FROM KC"_s);
    }

    // 库存查询 alone takes Enter to the next box and closes on F5; other reports keep F5 for the boxes.
    void currentStockKeys()
    {
        // The window is expected to delete itself when F5 closes it, so the test watches it
        // through a QPointer and does not own it.
        QPointer<ReportWindow> w = open(u"TfrmKCCX"_s);
        w->show();
        // Focus and keys need a window that is really on screen, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget *box = w->cbbCKID;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(QApplication::focusWidget() != box);
        // The key goes to the box that has the focus, so the window has to catch F5 from its
        // children.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        // A deferred delete waits for the event loop, which does not come round inside a test
        // function, so it is delivered by hand. Without this the pointer would not be null yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());

        QPointer<ReportWindow> other = open(u"TfrmKCMX"_s);
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(other));
        QTest::keyClick(other, Qt::Key_F5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The ledger must have survived the same key and the same delivery of deferred deletes.
        // The null test comes first, so isVisible() is not called on a window that has gone.
        QVERIFY(!other.isNull() && other->isVisible());
        delete other;
    }

    void everyStockButtonOpensAWindow()
    {
        // The stock tab and the stock reports of the report centre.
        const QStringList mine = StockListClasses() + StockDetailClasses() + StockSummaryClasses()
                                 + QStringList{u"TfrmKCMX"_s, u"TfrmKCHZ"_s, u"TfrmKCCX"_s, u"TfrmKCZCBJ"_s,
                                               u"TfrmKCFCBJ"_s, u"TfrmKCZCBJCX"_s, u"TfrmKCFCBJCX"_s};
        // Counts the buttons that open one of these windows. If a class has no button in the
        // navigation, the count falls short of the list at the end.
        int seen = 0;
        for (const NavButton &b : NavButtons()) {
            if (!mine.contains(b.window))
                continue;
            ++seen;
            // The recorder has to exist before the window, because a report may run its query, and
            // raise a message, while it is being made.
            MessageRecorder rec;
            // The windows are held as plain QWidgets: open() would return null for one that is not
            // a ReportWindow.
            std::unique_ptr<QWidget> w(RegisteredKind(b.window) == WindowKind::Report
                                           ? CreateReportWindow(b.window, nullptr, ReportArgs::CurrentMonth())
                                           : CreateRegisteredWindow(b.window, nullptr));
            QVERIFY2(w, qPrintable(b.window));
            if (!qEnvironmentVariableIsEmpty("KALMOR_SHOTS")) {
                w->resize(1100, 560);
                w->grab().save(qEnvironmentVariable("KALMOR_SHOTS") + u"/"_s + b.window + u".png"_s);
            }
            // The window's class and its messages go into the failure text, since one loop covers
            // them all.
            QVERIFY2(rec.texts().isEmpty(), qPrintable(b.window + rec.texts().join(u'|')));
        }
        QCOMPARE(seen, mine.size());
    }
};

QTEST_MAIN(TestStockReports)
#include "tst_stockreports.moc"
