// The picker routines against a stand-in picker that keeps the picker contract: what each routine
// prepares (kind, category, add buttons, search, position, selection mode) and what it writes back.
#include "TestDb.h"

#include "core/db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/PickerRoutines.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;

namespace {

// What the stand-in saw when it was run.
struct Seen {
    // Written by the StandIn constructor, so it stays empty when a routine never creates a picker;
    // readOnlyBoxOpensNothing() relies on that.
    QString cls;
    // Copied at the click on btnCX, not when the dialog runs: a property set only after the search
    // shows up here as an invalid QVariant.
    QVariant dwlbAtSearch, djlbAtSearch;
    bool searched = false;
    QMap<QString, bool> buttons;  // add button -> visible
    // The grid's current ID when the dialog runs, after the search and after the routine has
    // positioned the grid.
    QVariant focusedId;
    bool multi = false;
};

// A picker as the contract describes it: properties, btnCX, add buttons, a grid of rows 1..5.
class StandIn : public QDialog {
public:
    // The object names matter more than the captions: answer() finds the add buttons by them. The
    // search is reachable only through the click on btnCX, and the grid stays empty until then.
    StandIn(const QString &cls, Seen *seen) : m_seen(seen)
    {
        seen->cls = cls;
        grid = new DataGrid(u"cxGrid1DBTableView1"_s, this);
        grid->setColumns({TextColumn(u"ID"_s, u"ID"_s)});
        auto *cx = new QPushButton(u"查询(&Q)"_s, this);
        cx->setObjectName(u"btnCX"_s);
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(grid);
        lay->addWidget(cx);
        for (const QString &b : {u"btnAdd"_s, u"btnAddGys"_s, u"btnAddKh"_s}) {
            auto *w = new QPushButton(b, this);
            w->setObjectName(b);
            lay->addWidget(w);
        }
        // Keeps the properties as they stand at the click, then fills the grid. property() gives
        // an invalid QVariant for a name that was never set, which is what the rows with an empty
        // dwlb in boxRoutines_data() expect. The IDs 1 to 5 match those offered by box(), so a
        // box's value can be located here.
        connect(cx, &QPushButton::clicked, this, [this] {
            m_seen->searched = true;
            m_seen->dwlbAtSearch = property("i_DWLB");
            m_seen->djlbAtSearch = property("i_DJLB");
            grid->model()->setRows({u"ID"_s}, {{1}, {2}, {3}, {4}, {5}});
        });
    }
    // Owned by the dialog as its child; public because answer() reads the current row and the
    // selection mode from it.
    DataGrid *grid;

private:
    Seen *m_seen;
};

// Global because the registered factories and the modal runner both write to it and neither is
// handed the test object. init() assigns a fresh Seen to the same object, so the address the
// factories hold stays good.
Seen g_seen;
// How the stand-in answers: property name -> value written before it closes; empty: cancelled.
QVariantMap g_answer;

void registerStandIns()
{
    for (const QString &cls : {u"TfrmHPXZ"_s, u"TfrmGYSXZ"_s, u"TfrmKHXZ"_s, u"TfrmWLDWXZ"_s, u"TfrmCKXZ"_s,
                               u"TfrmBMXZ"_s, u"TfrmZYXZ"_s, u"TfrmKJKMXZ"_s})
        RegisterWindow(cls, [cls](QWidget *owner) { return new StandIn(cls, &g_seen); });
}

// Takes the place of running the dialog: it notes the state the routine prepared, writes the
// answer and returns at once, with no event loop. The cast is unchecked, so each dialog run while
// this runner is set must be a StandIn.
int answer(QDialog *dlg)
{
    auto *p = static_cast<StandIn *>(dlg);
    // isHidden() rather than isVisible(): the dialog is never shown here, so isVisible() would be
    // false for every button, while isHidden() is true only for those hidden explicitly.
    for (const QString &b : {u"btnAdd"_s, u"btnAddGys"_s, u"btnAddKh"_s})
        g_seen.buttons[b] = !p->findChild<QWidget *>(b)->isHidden();
    g_seen.focusedId = p->grid->currentValue(u"ID"_s);
    g_seen.multi = p->grid->isCheckSelect();
    // The answer goes back as dynamic properties, such as b_Ret and i_GYSID, which the routine
    // reads once the runner has returned.
    for (auto it = g_answer.cbegin(); it != g_answer.cend(); ++it)
        dlg->setProperty(it.key().toUtf8().constData(), it.value());
    // With no answer set, nothing is written and the dialog counts as rejected, so a test cancels
    // simply by leaving g_answer as init() cleared it.
    return g_answer.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
}

using BoxRoutine = bool (*)(LookupEdit *, QWidget *);
}  // namespace

// Lets addColumn() and QFETCH carry the function pointer in a QVariant. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(BoxRoutine)

class TestPickerRoutines : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    std::unique_ptr<LookupEdit> box(const QVariant &value)
    {
        auto src = std::make_shared<LookupSource>();
        src->setRows({u"ID"_s, u"MC"_s}, {{1, u"一"_s}, {2, u"二"_s}, {3, u"三"_s}, {4, u"四"_s}, {5, u"五"_s}});
        auto b = std::make_unique<LookupEdit>();
        b->setSource(src, u"MC"_s);
        b->setValue(value);
        return b;
    }

    // A line grid with HPID, KMID, CKID and a count of the new-line defaults.
    std::unique_ptr<DataGrid> lineGrid()
    {
        // The grid starts without rows; tests that need an existing line put it in with setRows().
        auto g = std::make_unique<DataGrid>(u"cxGrid1DBTableView1"_s);
        g->setColumns({TextColumn(u"HPID"_s, u"货品"_s), TextColumn(u"KMID"_s, u"科目"_s), TextColumn(u"CKID"_s, u"仓库"_s),
                       TextColumn(u"MR"_s, u"默认"_s)});
        g->setEditable(true);
        g->model()->setFields({u"HPID"_s, u"KMID"_s, u"CKID"_s, u"MR"_s});
        // The handler marks each appended row, so a test can tell that a routine added lines by
        // way of rowAppended. The grid is the context object, which ends the connection together
        // with it.
        QObject::connect(g->model(), &GridModel::rowAppended, g.get(),
                         [m = g->model()](int row) { m->setValue(row, u"MR"_s, u"默认"_s); });
        return g;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        registerStandIns();
    }
    // Runs before every test function and every data row, so nothing seen or answered carries over
    // from one to the next.
    void init()
    {
        QVERIFY(db.create());
        g_seen = Seen();
        g_answer.clear();
        SetModalRunner(answer);
    }
    // Takes the runner off before the database goes, so that answer() is in force only while a
    // test runs.
    void cleanup()
    {
        SetModalRunner({});
        db.drop();
    }

    void boxRoutines_data()
    {
        // The cast to BoxRoutine gives all rows one column type. Default arguments are lost
        // through such a pointer, which is why boxRoutines() passes the second argument itself.
        QTest::addColumn<BoxRoutine>("routine");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("result");
        // An invalid value means the routine must leave i_DWLB unset: the supplier rows expect 2,
        // the customer rows 1, the others nothing.
        QTest::addColumn<QVariant>("dwlb");
        // The document routines leave the add buttons visible; the filter and report routines hide
        // them. The partner picker has two such buttons in place of btnAdd.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QStringList add{u"btnAdd"_s}, both{u"btnAddGys"_s, u"btnAddKh"_s};
        QTest::newRow("supplier doc") << BoxRoutine(PickSupplierForDoc) << u"TfrmGYSXZ"_s << u"i_GYSID"_s << QVariant(2) << add << QStringList();
        QTest::newRow("customer doc") << BoxRoutine(PickCustomerForDoc) << u"TfrmKHXZ"_s << u"i_KHID"_s << QVariant(1) << add << QStringList();
        QTest::newRow("partner doc") << BoxRoutine(PickPartnerForDoc) << u"TfrmWLDWXZ"_s << u"i_WLDWID"_s << QVariant() << both << QStringList();
        QTest::newRow("warehouse doc") << BoxRoutine(PickWarehouseForDoc) << u"TfrmCKXZ"_s << u"i_CKID"_s << QVariant() << add << QStringList();
        QTest::newRow("department doc") << BoxRoutine(PickDepartmentForDoc) << u"TfrmBMXZ"_s << u"i_BMID"_s << QVariant() << add << QStringList();
        QTest::newRow("employee doc") << BoxRoutine(PickEmployeeForDoc) << u"TfrmZYXZ"_s << u"i_JBRID"_s << QVariant() << add << QStringList();
        QTest::newRow("goods filter") << BoxRoutine(PickGoodsForFilter) << u"TfrmHPXZ"_s << u"i_HPID"_s << QVariant() << QStringList() << add;
        QTest::newRow("supplier filter") << BoxRoutine(PickSupplierForFilter) << u"TfrmGYSXZ"_s << u"i_GYSID"_s << QVariant(2) << QStringList() << add;
        QTest::newRow("customer filter") << BoxRoutine(PickCustomerForFilter) << u"TfrmKHXZ"_s << u"i_KHID"_s << QVariant(1) << QStringList() << add;
        QTest::newRow("partner filter") << BoxRoutine(PickPartnerForFilter) << u"TfrmWLDWXZ"_s << u"i_WLDWID"_s << QVariant() << QStringList() << both;
        QTest::newRow("partner report") << BoxRoutine(PickPartnerForReport) << u"TfrmWLDWXZ"_s << u"i_WLDWID"_s << QVariant() << QStringList() << both;
        QTest::newRow("warehouse filter") << BoxRoutine(PickWarehouseForFilter) << u"TfrmCKXZ"_s << u"i_CKID"_s << QVariant() << QStringList() << add;
        QTest::newRow("department filter") << BoxRoutine(PickDepartmentForFilter) << u"TfrmBMXZ"_s << u"i_BMID"_s << QVariant() << QStringList() << add;
        QTest::newRow("employee filter") << BoxRoutine(PickEmployeeForFilter) << u"TfrmZYXZ"_s << u"i_JBRID"_s << QVariant() << QStringList() << add;
    }
    // Each routine opens its picker with the kind set before the search, the add buttons as its
    // family wants, positioned on the box's value, and writes the choice into the box.
    void boxRoutines()
    {
        QFETCH(BoxRoutine, routine);
        QFETCH(QString, cls);
        QFETCH(QString, result);
        QFETCH(QVariant, dwlb);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // The box starts on 3 and the answer is 5, so the position handed to the picker and the
        // choice handed back cannot be mistaken for each other.
        auto b = box(3);
        g_answer = {{u"b_Ret"_s, true}, {result, 5}};
        QVERIFY(routine(b.get(), nullptr));
        QCOMPARE(g_seen.cls, cls);
        QVERIFY(g_seen.searched);
        QCOMPARE(g_seen.dwlbAtSearch, dwlb);
        for (const QString &s : shown)
            QVERIFY2(g_seen.buttons.value(s), qPrintable(s));
        for (const QString &h : hidden)
            QVERIFY2(!g_seen.buttons.value(h), qPrintable(h));
        QCOMPARE(g_seen.focusedId.toInt(), 3);
        QVERIFY(!g_seen.multi);
        QCOMPARE(b->value().toInt(), 5);
        // The text comes from the box's source by the new value, so it shows that the display
        // followed the choice.
        QCOMPARE(b->text(), u"五"_s);
    }

    void cancelledOrEmpty()
    {
        // g_answer is still empty, so the runner rejects the dialog. The search has happened all
        // the same, because the routine clicks btnCX before it runs the picker.
        auto b = box(QVariant());
        QVERIFY(!PickSupplierForDoc(b.get()));  // cancelled
        QVERIFY(g_seen.searched);
        QVERIFY(b->value().isNull());
    }

    // A read-only header box (an audited document in browse state) opens nothing.
    void readOnlyBoxOpensNothing()
    {
        auto b = box(2);
        b->setReadOnly(true);
        // An answer is ready on purpose: if a picker did open, the box would change from 2 to 5
        // and g_seen.cls would be filled.
        g_answer = {{u"b_Ret"_s, true}, {u"i_GYSID"_s, 5}};
        QVERIFY(!PickSupplierForDoc(b.get()));
        QVERIFY(g_seen.cls.isEmpty());
        QCOMPARE(b->value().toInt(), 2);
    }

    void subjectFilterCarriesCategory()
    {
        auto b = box(QVariant());
        g_answer = {{u"b_Ret"_s, true}, {u"i_KMID"_s, 4}};
        // The second argument has to reach the picker as i_DJLB before the search.
        QVERIFY(PickSubjectForFilter(b.get(), 1801));
        QCOMPARE(g_seen.cls, u"TfrmKJKMXZ"_s);
        QCOMPARE(g_seen.djlbAtSearch.toInt(), 1801);
        QVERIFY(!g_seen.buttons.value(u"btnAdd"_s));
        QCOMPARE(b->value().toInt(), 4);
    }

    // On a fresh line the goods picker allows several goods: the first fills that line, one line
    // is appended for each further one, in the picker's order, each with the new-line defaults.
    void goodsLinesFromMultiSelect()
    {
        auto g = lineGrid();
        // A finished line at row 0, with its own text in MR, puts the fresh line at row 1.
        g->model()->setRows({u"HPID"_s, u"KMID"_s, u"CKID"_s, u"MR"_s}, {{7, QVariant(), QVariant(), u"旧"_s}});
        const int fresh = g->appendRow();
        QCOMPARE(g->currentRow(), fresh);
        QStringList changes;
        // Connected after the rows are set up, so only the routine's own writes are recorded, each
        // as row:value.
        connect(g->model(), &GridModel::valueChanged, g.get(), [&](int row, const QString &f) {
            if (f == u"HPID"_s)
                changes << u"%1:%2"_s.arg(row).arg(g->model()->value(row, f).toString());
        });
        // Several choices come back in s_HPID, joined by "|". Here 5 goes into the fresh row 1,
        // then 3 and 9 into the appended rows 2 and 3. The picker's grid has no 9, so the routine
        // has to go by the string alone.
        g_answer = {{u"b_Ret"_s, true}, {u"s_HPID"_s, u"5|3|9"_s}};
        QVERIFY(PickGoodsForLine(g.get()));
        QVERIFY(g_seen.multi);
        QVERIFY(g_seen.buttons.value(u"btnAdd"_s));
        QCOMPARE(changes, (QStringList{u"1:5"_s, u"2:3"_s, u"3:9"_s}));
        QCOMPARE(g->model()->rows(), 4);
        for (int r = 1; r < 4; ++r)
            QCOMPARE(g->model()->value(r, u"MR"_s).toString(), u"默认"_s);
        // The last appended line ends up as the current one.
        QCOMPARE(g->currentRow(), 3);
    }

    // On a line with goods the picker allows one choice, located on the line's goods.
    void goodsLineReplaced()
    {
        auto g = lineGrid();
        // The line already holds goods 2, so the picker is run for a single choice and answers in
        // i_HPID instead of the list s_HPID. The row is overwritten and none is appended.
        g->model()->setRows({u"HPID"_s, u"KMID"_s, u"CKID"_s, u"MR"_s}, {{2, QVariant(), QVariant(), QVariant()}});
        g->setCurrentRow(0);
        g_answer = {{u"b_Ret"_s, true}, {u"i_HPID"_s, 4}};
        QVERIFY(PickGoodsForLine(g.get()));
        QVERIFY(!g_seen.multi);
        QCOMPARE(g_seen.focusedId.toInt(), 2);
        QCOMPARE(g->model()->rows(), 1);
        QCOMPARE(g->model()->value(0, u"HPID"_s).toInt(), 4);
    }

    // An empty grid: the subject picker for money rows appends a row per subject.
    void subjectLinesOnEmptyGrid()
    {
        // With no line to fill, both choices get appended rows, in the order of the string: 2 in
        // row 0, 1 in row 1.
        auto g = lineGrid();
        g_answer = {{u"b_Ret"_s, true}, {u"s_KMID"_s, u"2|1"_s}};
        QVERIFY(PickSubjectForLine(g.get(), 2));
        QCOMPARE(g_seen.djlbAtSearch.toInt(), 2);
        QVERIFY(!g_seen.buttons.value(u"btnAdd"_s));
        QCOMPARE(g->model()->rows(), 2);
        QCOMPARE(g->model()->value(0, u"KMID"_s).toInt(), 2);
        QCOMPARE(g->model()->value(1, u"KMID"_s).toInt(), 1);
    }

    // The warehouse of a line: the warehouse list is reloaded so that one added in the picker is
    // known to the grid's lookups.
    void warehouseLineReloadsList()
    {
        // Inserted straight into the table, as by a picker that adds a warehouse; the shared list
        // does not learn of it from this statement.
        const qint64 ck = InsertReturningId(u"INSERT INTO CK (CKBH, CKMC) VALUES ('00009', '新仓') RETURNING ID"_s);
        auto g = lineGrid();
        g->model()->setRows({u"HPID"_s, u"KMID"_s, u"CKID"_s, u"MR"_s}, {{1, QVariant(), QVariant(), QVariant()}});
        g->setCurrentRow(0);
        g_answer = {{u"b_Ret"_s, true}, {u"i_CKID"_s, ck}};
        QVERIFY(PickWarehouseForLine(g.get(), u"CKID"_s));
        QCOMPARE(g->model()->value(0, u"CKID"_s).toLongLong(), ck);
        // The new name can be found only if the shared list was read after the insert.
        QCOMPARE(LookupSource::shared(u"CK"_s)->text(ck, u"CKMC"_s), u"新仓"_s);
    }

    // An empty list must append nothing and return no rows.
    void appendLinesForIDs_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("three") << u"5|12|7"_s << QVariantList{5, 12, 7};
        QTest::newRow("one") << u"8"_s << QVariantList{8};
        QTest::newRow("empty") << QString() << QVariantList{};
    }
    void appendLinesForIDs()
    {
        QFETCH(QString, list);
        QFETCH(QVariantList, values);
        auto g = lineGrid();
        // Returns one row number per appended line, and the lines keep the order of the list: for
        // 5|12|7, row 1 holds 12.
        const QList<int> rows = AddGoodsLines(g.get(), list);
        QCOMPARE(rows.size(), values.size());
        QCOMPARE(g->model()->rows(), values.size());
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(g->model()->value(i, u"HPID"_s), values.at(i));
    }

    void unregisteredPickerOpensNothing()
    {
        // No factory is registered under this name, so the result has to come back with ok false.
        PickRequest r;
        r.className = u"TfrmNOXZ"_s;
        r.resultField = u"i_ID"_s;
        QVERIFY(!OpenPicker(r).ok);
    }

    void partnerListPerKind()
    {
        // Both partners carry the same number and differ in DWLB, so only the kind can tell them
        // apart.
        QVERIFY(ExecSQLText(u"INSERT INTO WLDW (DWBH, DWMC, DWLB, FLID, DQID) VALUES ('00001', '客甲', 1, 1, 1)"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO WLDW (DWBH, DWMC, DWLB, FLID, DQID) VALUES ('00001', '供甲', 2, 2, 1)"_s));
        QVERIFY(OpenPartnerList(2));
        // Taken once and used for both checks: the second call refills the same shared object, and
        // the count seen through this pointer goes from 1 to 2.
        auto src = LookupSource::shared(u"WLDW"_s);
        QCOMPARE(src->rowCount(), 1);
        QCOMPARE(src->value(0, u"DWMC"_s).toString(), u"供甲"_s);
        QVERIFY(OpenAllPartnerList());
        QCOMPARE(src->rowCount(), 2);
        QCOMPARE(src->value(0, u"DWMC"_s).toString(), u"客甲"_s);
    }
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPickerRoutines)
#include "tst_pickerroutines.moc"
