// The purchase lists and line details on a small book: the rows and footers each filter set
// gives, the number filter taken literally, the document a row opens (and the ones it must not),
// the date order, and the navigation's windows.
#include "ReportFixture.h"
#include "DateRangeRows.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/access/Rights.h"
#include "purchasing/RegisterPurchasing.h"
#include "purchasing/uJDDCX.h"
#include "purchasing/uJDDMX.h"
#include "purchasing/uJHDCX.h"
#include "purchasing/uJHDMX.h"
#include "purchasing/uJTDCX.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

QList<test::OpenedDocument> &g_opened = test::openedDocuments();

// The caller owns the window. Any class name other than the two tested here gives the receipt
// list, so a mistyped name in a data row would quietly test receipts.
ReportWindow *openList(const QString &cls)
{
    if (cls == u"TfrmJDDCX"_s)
        return new TfrmJDDCX(nullptr);
    if (cls == u"TfrmJTDCX"_s)
        return new TfrmJTDCX(nullptr);
    return new TfrmJHDCX(nullptr);
}

using test::clickCell;

}  // namespace

// All tests share one database and one book, filled once in initTestCase(). Qt Test runs the slots
// in the order they are declared, and documentGoneOrNotAllowed() deletes JD2 for good, so a test
// that needs both orders must stand before it.
class TestPurchaseReports : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    test::ReportBook book;

    // Turns the short key of a data row into the id the book got from the database. An empty key
    // gives 0, which the tests use for no filter; any other key must be in the table.
    qint64 idOf(const QString &key) const
    {
        // The table holds pointers to members, not ids, so it can be built once and still read the
        // book's current values.
        static const QHash<QString, qint64 test::ReportBook::*> ids{
            {u"S1"_s, &test::ReportBook::s1},     {u"S2"_s, &test::ReportBook::s2},
            {u"main"_s, &test::ReportBook::main}, {u"branch"_s, &test::ReportBook::branch},
            {u"A"_s, &test::ReportBook::goodsA},  {u"B"_s, &test::ReportBook::goodsB},
            {u"clerk"_s, &test::ReportBook::clerk}};
        return key.isEmpty() ? 0 : book.*ids.value(key);
    }


private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        // A failure here makes Qt Test skip all the test functions, so they may rely on a filled
        // book.
        QVERIFY(test::openReportBook(db, book));
        RegisterPurchasingWindows();
        for (const QString &cls : {u"TfrmJDD"_s, u"TfrmJHD"_s, u"TfrmJTD"_s})
            test::registerDocumentStandIn(cls);
    }

    void cleanupTestCase() { db.drop(); }

    // Qt calls this after every test function and every data row, also after a failed one.
    void cleanup() { test::clearOpenedDocuments(); }

    void listRows_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<int>("audit");  // item of 审核状态: -1 none, 0 已审, 1 未审
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");

        // The list totals amounts with tax: JH1 is 226 + 240 + 10 = 476.00 and JH2 is 30.00,
        // together 506.00. JH3 is dated last month and stays out.
        QTest::newRow("receipts of this month, audited or not") << u"TfrmJHDCX"_s << true << QString() << QString() << -1
                                                                << QString() << QStringList{u"JH1"_s, u"JH2"_s} << u"506.00"_s;
        // Without the range JH3 joins with 10.00, so 506.00 becomes 516.00. It comes last although
        // its date is the earliest.
        QTest::newRow("every date, in the order made") << u"TfrmJHDCX"_s << false << QString() << QString() << -1 << QString()
                                                       << QStringList{u"JH1"_s, u"JH2"_s, u"JH3"_s} << u"516.00"_s;
        QTest::newRow("unaudited") << u"TfrmJHDCX"_s << false << QString() << QString() << 1 << QString()
                                   << QStringList{u"JH2"_s} << u"30.00"_s;
        // JH1 with 476.00 and JH3 with 10.00 make 486.00; the unaudited JH2 is left out.
        QTest::newRow("audited of one supplier") << u"TfrmJHDCX"_s << false << u"S1"_s << QString() << 0 << QString()
                                                 << QStringList{u"JH1"_s, u"JH3"_s} << u"486.00"_s;
        QTest::newRow("header warehouse") << u"TfrmJHDCX"_s << false << QString() << u"branch"_s << -1 << QString()
                                          << QStringList{u"JH2"_s} << u"30.00"_s;
        // The filters must all hold at once: S1 has receipts and branch has JH2, but no receipt
        // has both. The empty total is read as 0.00 in listRows().
        QTest::newRow("supplier and warehouse together") << u"TfrmJHDCX"_s << false << u"S1"_s << u"branch"_s << -1
                                                         << QString() << QStringList() << QString();
        // As a LIKE wildcard the % would match any text before the X; taken literally, only the
        // number of JH2 contains it.
        QTest::newRow("% taken literally") << u"TfrmJHDCX"_s << false << QString() << QString() << -1 << u"%X"_s
                                           << QStringList{u"JH2"_s} << u"30.00"_s;
        // The blanks around the text are dropped and case is ignored, while _ must not stand for
        // any one character.
        QTest::newRow("_ taken literally, any case") << u"TfrmJHDCX"_s << false << QString() << QString() << -1 << u" h_x "_s
                                                     << QStringList{u"JH3"_s} << u"10.00"_s;
        // The quote has to reach the query as plain data: listRows() also checks that no message
        // came up.
        QTest::newRow("a quote finds nothing") << u"TfrmJHDCX"_s << false << QString() << QString() << -1 << u"'"_s
                                               << QStringList() << QString();
        // With no audit filter both orders are listed: JD1 with 50.00 and the unaudited JD2 with
        // the remaining 8.00.
        QTest::newRow("orders") << u"TfrmJDDCX"_s << true << QString() << QString() << -1 << QString()
                                << QStringList{u"JD1"_s, u"JD2"_s} << u"58.00"_s;
        // The list shows a return as a positive amount with tax, 30.00 plus 13% = 33.90, whereas
        // the line detail shows the same return as negative.
        QTest::newRow("returns") << u"TfrmJTDCX"_s << true << QString() << QString() << -1 << QString()
                                 << QStringList{u"JT1"_s} << u"33.90"_s;
    }

    void listRows()
    {
        QFETCH(QString, cls);
        QFETCH(bool, range);
        QFETCH(QString, partner);
        QFETCH(QString, warehouse);
        QFETCH(int, audit);
        QFETCH(QString, number);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);

        // Created before the window, so that messages raised while it opens are recorded too.
        MessageRecorder rec;
        std::unique_ptr<ReportWindow> w(openList(cls));
        w->cxCheckBox1->setChecked(range);
        QCOMPARE(w->dtBegin->isEnabled(), range);  // the dates follow the box in a list
        // An id of 0 is passed as an invalid QVariant, which leaves the box empty instead of
        // selecting a value 0.
        w->cbbDWID->setValue(idOf(partner) ? QVariant(idOf(partner)) : QVariant());
        w->cbbCKID->setValue(idOf(warehouse) ? QVariant(idOf(warehouse)) : QVariant());
        // The data counts from -1 but the box from 0: -1 picks item 0 (no filter), 0 picks 已审 at
        // 1, and 1 picks 未审 at 2.
        w->cbbSH->setCurrentIndex(audit + 1);
        w->dtDJBH->setText(number);
        QTest::mouseClick(w->btnCX, Qt::LeftButton);

        QCOMPARE(rec.texts(), QStringList());
        // The rows hold short keys; book.numbers() turns them into the real document numbers, and
        // the order counts as well.
        QCOMPARE(test::gridValues(w.get(), u"DJBH"_s), book.numbers(rows));
        // The footer under the date column is the row count, not a sum.
        QCOMPARE(test::footer(w.get(), u"DJRQ"_s), QString::number(rows.size()));
        QCOMPARE(test::footer(w.get(), u"JE"_s), total.isEmpty() ? u"0.00"_s : total);
        // With no rows there is no document to open, so the button must be disabled.
        QCOMPARE(w->btnDJ->isEnabled(), !rows.isEmpty());
    }

    void detailRows_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("totalSL");
        QTest::addColumn<QString>("totalJE");

        // Audited lines of this month, the return negative; the unaudited JH2 and last month's JH3
        // are left out.
        QTest::newRow("receipts and returns") << u"TfrmJHDMX"_s << true << QString() << QString() << QString()
                                              << QStringList{u"JH1"_s, u"JH1"_s, u"JH1"_s, u"JT1"_s}
                                              << QStringList{u"20"_s, u"2"_s, u"5"_s, u"-3"_s}
                                              << QStringList{u"200.00"_s, u"240.00"_s, u"10.00"_s, u"-30.00"_s}
                                              << u"24"_s << u"420.00"_s;
        // JH3 comes in because the range is off, and the line of goods B drops out. Pieces and
        // boxes are added as they stand: 20 + 2 + 1 - 3 = 20, and 200 + 240 + 10 - 30 = 420.00.
        QTest::newRow("one goods item, every date") << u"TfrmJHDMX"_s << false << QString() << u"A"_s << QString()
                                                    << QStringList{u"JH1"_s, u"JH1"_s, u"JH3"_s, u"JT1"_s}
                                                    << QStringList{u"20"_s, u"2"_s, u"1"_s, u"-3"_s}
                                                    << QStringList{u"200.00"_s, u"240.00"_s, u"10.00"_s, u"-30.00"_s}
                                                    << u"20"_s << u"420.00"_s;
        QTest::newRow("the employee of the receipt") << u"TfrmJHDMX"_s << false << QString() << u"B"_s << u"clerk"_s
                                                     << QStringList{u"JH1"_s} << QStringList{u"5"_s}
                                                     << QStringList{u"10.00"_s} << u"5"_s << u"10.00"_s;
        // An empty result still has footers: 0 for the quantity and 0.00 for the amount.
        QTest::newRow("another supplier") << u"TfrmJHDMX"_s << true << u"S2"_s << QString() << QString() << QStringList()
                                          << QStringList() << QStringList() << u"0"_s << u"0.00"_s;
        // Only JD1 counts, 10 at 5.00; JD2 is not audited.
        QTest::newRow("audited orders") << u"TfrmJDDMX"_s << true << QString() << QString() << QString()
                                        << QStringList{u"JD1"_s} << QStringList{u"10"_s} << QStringList{u"50.00"_s}
                                        << u"10"_s << u"50.00"_s;
    }

    void detailRows()
    {
        QFETCH(QString, cls);
        QFETCH(bool, range);
        QFETCH(QString, partner);
        QFETCH(QString, goods);
        QFETCH(QString, employee);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, amounts);
        QFETCH(QString, totalSL);
        QFETCH(QString, totalJE);

        // Opened as the navigation and the summaries open them: by their arguments.
        ReportArgs a = ReportArgs::CurrentMonth();
        a.bCh = range;
        a.iDWID = int(idOf(partner));
        a.iHPID = int(idOf(goods));
        a.iJBRID = int(idOf(employee));
        a.iDJLB = 1;
        MessageRecorder rec;
        // Goes through the registry, so it needs the registration made in initTestCase(). The
        // window queries while it is being created: the rows are checked below without any click
        // on the query button.
        std::unique_ptr<QWidget> owner(CreateReportWindow(cls, nullptr, a));
        auto *w = qobject_cast<ReportWindow *>(owner.get());
        QVERIFY(w);
        QCOMPARE(w->cxCheckBox1->isChecked(), range);
        QVERIFY(w->dtBegin->isEnabled());  // a line detail keeps its dates enabled
        // An empty box converts to 0, which is also what idOf() gives for an empty key, so one
        // comparison serves both cases.
        QCOMPARE(w->cbbHPID->value().toLongLong(), idOf(goods));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(test::gridValues(w, u"DJBH"_s), book.numbers(rows));
        QCOMPARE(test::gridValues(w, u"SL"_s), quantities);
        QCOMPARE(test::gridValues(w, u"JE"_s), amounts);
        QCOMPARE(test::footer(w, u"DJRQ"_s), QString::number(rows.size()));
        QCOMPARE(test::footer(w, u"SL"_s), totalSL);
        QCOMPARE(test::footer(w, u"JE"_s), totalJE);
    }

    // A date range holds its first and its last day: last month's JH3 is found by a range of its
    // day alone, by one beginning on it and by one ending on it, and by none a day short of it.
    void dateRangeHoldsBothEnds_data()
    {
        test::addDateRangeColumns();  // days from JH3's day
        // This column comes after the shared ones, so the lambda below must append cls last, once
        // the shared values are in the row.
        QTest::addColumn<QString>("cls");
        for (const QString &cls : {u"TfrmJHDCX"_s, u"TfrmJHDMX"_s})
            test::addDateRangeRows(cls, [&](QTestData &row) { row << cls; });
    }
    void dateRangeHoldsBothEnds()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, found);
        QFETCH(QString, cls);
        MessageRecorder rec;
        // The day is read back from the database, so the test holds wherever in last month the
        // fixture put JH3.
        const QDate day = SqlScalar(u"SELECT DJRQ FROM DJ WHERE ID=?"_s, {book.id.value(u"JH3"_s)}).toDate();
        QVERIFY(day.isValid());
        // openList() knows only the lists, and the line detail also needs its arguments, so it is
        // built here.
        std::unique_ptr<ReportWindow> w(cls == u"TfrmJHDMX"_s ? new TfrmJHDMX(nullptr, ReportArgs::CurrentMonth())
                                                              : openList(cls));
        // The dates only limit the query while this box is checked; unchecked, JH3 would be found
        // by any range.
        w->cxCheckBox1->setChecked(true);
        w->dtBegin->setDate(day.addDays(from));
        w->dtEnd->setDate(day.addDays(to));
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(test::gridValues(w.get(), u"DJBH"_s), found ? book.numbers({u"JH3"_s}) : QStringList());
    }

    void hiddenColumnsAndComputedColumns()
    {
        ReportArgs a = ReportArgs::CurrentMonth();
        std::unique_ptr<TfrmJHDMX> w(new TfrmJHDMX(nullptr, a));
        // Columns hidden by the layout are not read; the keys always are.
        GridModel *m = w->cxGrid1DBTableView1->model();
        // A field that was not read has a negative index in the model.
        QVERIFY(m->fieldIndex(u"JC"_s) < 0);
        QVERIFY(m->fieldIndex(u"JSHJ"_s) < 0);
        QVERIFY(m->fieldIndex(u"DJID"_s) >= 0);
        // Shown and queried again: read, signed, with the units and barcode of the goods.
        test::showColumns(w.get(), {u"JSHJ"_s, u"FZSL"_s, u"TM"_s, u"DWMC_FZ1"_s, u"DWGX_FZ1"_s, u"FSL"_s});
        // The amount with tax: 200.00 at 13% gives 226.00 and -30.00 gives -33.90; the other two
        // lines carry no tax.
        QCOMPARE(test::gridValues(w.get(), u"JSHJ"_s), (QStringList{u"226.00"_s, u"240.00"_s, u"10.00"_s, u"-33.90"_s}));
        // Pieces are split at 12 to the box: 20 is 1箱8个. A negative quantity rounds down to the
        // lower box and the pieces stay positive, so -3 is -1箱9个, that is -12 + 9.
        QCOMPARE(test::gridValues(w.get(), u"FZSL"_s), (QStringList{u"1箱8个"_s, u"2箱"_s, u"5个"_s, u"-1箱9个"_s}));
        QCOMPARE(test::gridValues(w.get(), u"TM"_s), (QStringList{QString(), u"6900012"_s, QString(), QString()}));
        QCOMPARE(test::gridValues(w.get(), u"DWMC_FZ1"_s), (QStringList{u"箱"_s, u"箱"_s, QString(), u"箱"_s}));
        QCOMPARE(test::gridValues(w.get(), u"DWGX_FZ1"_s), (QStringList{u"12"_s, u"12"_s, QString(), u"12"_s}));
        QCOMPARE(test::footer(w.get(), u"FSL"_s), u"1"_s);
        // 226.00 + 240.00 + 10.00 - 33.90 = 442.10, so the return is subtracted in the footer too.
        QCOMPARE(test::footer(w.get(), u"JSHJ"_s), u"442.10"_s);
    }

    void openingDocuments()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmJHDCX> list(new TfrmJHDCX(nullptr));
        QCOMPARE(test::gridValues(list.get(), u"DJBH"_s), book.numbers({u"JH1"_s, u"JH2"_s}));
        // Only the number cell opens the document; 查看单据 opens the current row's.
        clickCell(list.get(), 0, u"DWMC"_s);
        QVERIFY(g_opened.isEmpty());
        clickCell(list.get(), 0, u"DJBH"_s);
        // Row 0 was clicked last, so moving the current row shows that the button follows the
        // current row and not the last click.
        list->cxGrid1DBTableView1->setCurrentRow(1);
        QTest::mouseClick(list->btnDJ, Qt::LeftButton);
        QCOMPARE(g_opened.size(), 2);
        QCOMPARE(g_opened.at(0).cls, u"TfrmJHD"_s);
        QCOMPARE(g_opened.at(0).number, book.number.value(u"JH1"_s));
        QCOMPARE(g_opened.at(1).number, book.number.value(u"JH2"_s));
        QCOMPARE(rec.texts(), QStringList());

        // A line detail opens the window of the line's document: the return, the receipt.
        std::unique_ptr<TfrmJHDMX> detail(new TfrmJHDMX(nullptr, ReportArgs::CurrentMonth()));
        // Rows 0 to 2 are the lines of JH1 and row 3 is JT1, so these two clicks must lead to
        // windows of different classes.
        clickCell(detail.get(), 3, u"DJBH"_s);
        clickCell(detail.get(), 2, u"DJBH"_s);
        QCOMPARE(g_opened.size(), 4);
        QCOMPARE(g_opened.at(2).cls, u"TfrmJTD"_s);
        QCOMPARE(g_opened.at(2).number, book.number.value(u"JT1"_s));
        QCOMPARE(g_opened.at(3).cls, u"TfrmJHD"_s);
        QCOMPARE(g_opened.at(3).number, book.number.value(u"JH1"_s));
        QCOMPARE(rec.texts(), QStringList());

        // Windows opened from a report close with it.
        detail.reset();
        list.reset();
        // Objects given to deleteLater() go only when their event is handled, and no event loop
        // runs here, so the events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const test::OpenedDocument &o : g_opened)
            QVERIFY(!o.window || !o.window->isVisible());
    }

    void documentGoneOrNotAllowed()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmJDDCX> list(new TfrmJDDCX(nullptr));
        QCOMPARE(test::gridValues(list.get(), u"DJBH"_s), book.numbers({u"JD1"_s, u"JD2"_s}));

        // An operator without the use right of the order window is refused.
        const qint64 op = InsertReturningId(u"INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('002','录入员','') RETURNING ID"_s);
        const qint64 qx = SqlScalar(u"SELECT ID FROM QX WHERE TAG=1101"_s).toLongLong();
        // Only SY is 0 and all other rights are granted, so the refusal can come from SY alone.
        ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) VALUES (?,?,0,1,1,1,1,1)"_s, {op, qx});
        CurCZYID = int(op);
        QTest::mouseClick(list->btnDJ, Qt::LeftButton);
        // Set back before the checks: a failing QVERIFY or QCOMPARE returns at once and would
        // leave the restricted operator to the tests that follow.
        CurCZYID = 1;
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(rec.texts(), QStringList{u"没有打开该单据的权限！"_s});

        // Deleted after the query: still listed, but not opened.
        list->cxGrid1DBTableView1->setCurrentRow(1);
        // Removed behind the list's back: the grid keeps its row until the next query, so the
        // click has to notice that the document is gone.
        QVERIFY(DocumentStore::remove(book.id.value(u"JD2"_s)).ok());
        // Drops the refusal recorded above, so the next comparison sees only the new message.
        rec.clear();
        QTest::mouseClick(list->btnDJ, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"此单不存在，请重新搜索"_s});
        QVERIFY(g_opened.isEmpty());
        QTest::mouseClick(list->btnCX, Qt::LeftButton);
        QCOMPARE(test::gridValues(list.get(), u"DJBH"_s), book.numbers({u"JD1"_s}));
    }

    void beginAfterEndStops()
    {
        MessageRecorder rec;
        std::unique_ptr<TfrmJHDMX> w(new TfrmJHDMX(nullptr, ReportArgs::CurrentMonth()));
        w->show();
        // The focus check below needs an active window; without one QApplication::focusWidget()
        // can be null.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const int rows = w->cxGrid1DBTableView1->model()->rows();
        QVERIFY(rows > 0);
        w->dtBegin->setDate(w->dtEnd->date().addDays(1));
        // The click handler returns false when it stops before the query, which is why the old
        // rows must still be there.
        QVERIFY(!w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList{u"开始时间不能晚于结束时间，请重新选择开始时间！"_s});
        QCOMPARE(rec.records.last().icon, MsgIcon::Critical);
        QCOMPARE(w->cxGrid1DBTableView1->model()->rows(), rows);
        // The focus goes to the date the user has to change.
        QCOMPARE(QApplication::focusWidget(), w->dtBegin);
        // Equal dates pass: the lines of that one day.
        w->dtBegin->setDate(w->dtEnd->date());
        rec.clear();
        QVERIFY(w->btnCXClick());
        QCOMPARE(rec.texts(), QStringList());
    }

    void navigationWindows()
    {
        // Lists are registered as plain windows, while line details are the report kind, the one
        // detailRows() creates with arguments.
        for (const QString &cls : {u"TfrmJDDCX"_s, u"TfrmJHDCX"_s, u"TfrmJTDCX"_s})
            QCOMPARE(RegisteredKind(cls), WindowKind::Plain);
        for (const QString &cls : {u"TfrmJHDMX"_s, u"TfrmJDDMX"_s})
            QCOMPARE(RegisteredKind(cls), WindowKind::Report);
        // One list per class; a second request brings the same window to the front.
        QWidget *first = OpenSingleInstance(u"TfrmJHDCX"_s, nullptr);
        // The pointers are compared, so a second window that merely looks the same would fail.
        QCOMPARE(OpenSingleInstance(u"TfrmJHDCX"_s, nullptr), first);
        QCOMPARE(first->windowTitle(), u"进货单查询"_s);
        // Opened without a parent, so nothing else deletes it.
        delete first;
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPurchaseReports)
#include "tst_purchasereports.moc"
