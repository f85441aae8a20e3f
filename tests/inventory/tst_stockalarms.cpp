// Stock alarm limits and alarm queries: the save's check (one-sided limits accepted), one row per
// goods and warehouse however often it is saved, the modify right, and which goods the two
// queries list (totals over the warehouses, no stock row as 0, the limit filters).
#include "TestDb.h"

#include "../purchasing/ReportFixture.h"
#include "core/db/RecordStamp.h"
#include "core/books/StockAlarms.h"
#include "inventory/RegisterStockReports.h"
#include "inventory/StockReports.h"
#include "inventory/uKCBJ.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/ReportFilterPanel.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::ui;
using namespace Qt::StringLiterals;
using std::nullopt;
using Limit = std::optional<double>;

// A test data column stores its values as metatypes. Declaring the optional as one lets a row say
// "no limit" with nullopt, which is not the same as a limit of 0.
Q_DECLARE_METATYPE(Limit)

namespace {

// The names come back in grid order, so comparing the list tests the order of the rows as well as
// which goods are in it.
QStringList goodsNames(ReportWindow *w) { return test::gridValues(w, u"HPMC"_s); }

}  // namespace

// One database serves the whole class. initTestCase makes the goods, the warehouses and their
// stock once, and the tests leave that stock as it is; what they change is the limits in KCBJ,
// which init empties. A test therefore starts from known quantities and no limits, saves the
// limits it needs, and then looks at the table, at an editor window or at a query window.
class TestStockAlarms : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    qint64 unit = 0, whA = 0, whB = 0;
    QHash<QString, qint64> goods;

private slots:
    // The order matters: the database has to exist before goods and stock go in, and the goods
    // need the unit made just before them. The goods are made in the order P1 to P5, and the
    // editor tests rely on that when they pick a grid row by its index.
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        QVERIFY(db.create());
        CurCZYID = 1;
        // The query tests make their windows by class name through the registry, so the
        // registration has to come before them.
        RegisterStockReports();
        unit = test::addUnit(u"个"_s);
        whA = test::addWarehouse(u"甲仓"_s);
        whB = test::addWarehouse(u"乙仓"_s);
        for (const QString &n : {u"P1"_s, u"P2"_s, u"P3"_s, u"P4"_s, u"P5"_s})
            goods.insert(n, test::addGoods(n, unit));
        // P1: 50 + 60; P2: 5 + 50; P3: no stock row; P4: 25 in A; P5: 10 in A.
        const auto kc = [](qint64 ck, qint64 hp, double sl) {
            // The amount is stored as 0 because the tests here look at quantities and limits, not
            // at what the stock is worth.
            return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (?,?,?,0)"_s, {ck, hp, sl});
        };
        // The totals are 110 for P1, 55 for P2, 25 for P4 and 10 for P5. P3 gets no row on
        // purpose, so that the queries have to treat a missing row as 0. The chain stops at the
        // first insert that fails.
        QVERIFY(kc(whA, goods[u"P1"_s], 50) && kc(whB, goods[u"P1"_s], 60) && kc(whA, goods[u"P2"_s], 5)
                && kc(whB, goods[u"P2"_s], 50) && kc(whA, goods[u"P4"_s], 25) && kc(whA, goods[u"P5"_s], 10));
    }

    void cleanupTestCase() { db.drop(); }

    // Qt Test runs this before every test function and again before each data row. It puts
    // operator 1 back after the test that switches to 99, and clears the limits so that the row
    // counts start from 0.
    void init()
    {
        CurCZYID = 1;
        ExecSQLText(u"DELETE FROM KCBJ"_s);
    }

    void check_data()
    {
        QTest::addColumn<Limit>("xx");
        QTest::addColumn<Limit>("sx");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("equal") << Limit(10) << Limit(10) << false;
        QTest::newRow("lower above upper") << Limit(11) << Limit(10) << false;
        QTest::newRow("lower below upper") << Limit(5) << Limit(10) << true;
        QTest::newRow("lower only") << Limit(10) << Limit(nullopt) << true;
        QTest::newRow("upper only") << Limit(nullopt) << Limit(10) << true;
        // A save with neither limit is accepted and still leaves a row: check() expects a count of
        // 1 here, not 0.
        QTest::newRow("none") << Limit(nullopt) << Limit(nullopt) << true;
    }

    void check()
    {
        QFETCH(Limit, xx);
        QFETCH(Limit, sx);
        QFETCH(bool, accepted);
        // The save reports through its return value: an empty string means stored, any other text
        // is the message for the user. Whole-stock limits go with 3109 and warehouse 0 here,
        // per-warehouse limits with 3110 and a real warehouse.
        const QString r = SaveAlarmLimit(3109, AlarmLimit::WholeStock, goods[u"P1"_s], 0, xx, sx);
        QCOMPARE(r, accepted ? QString() : u"报警下限不能高于等于报警上线,请检查!"_s);
        // A refusal must come before the write, so the table stays empty when the pair is not
        // accepted.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ"_s), accepted ? 1 : 0);
    }

    void twoSavesLeaveOneRow()
    {
        // Two workstations saving the same goods (and warehouse): one row, the last limits.
        for (const int djlb : {AlarmLimit::WholeStock, AlarmLimit::PerWarehouse}) {
            const int tag = djlb == AlarmLimit::WholeStock ? 3109 : 3110;
            // The warehouse is passed in the whole-stock round too. The count below asks for CKID
            // IS NULL, so the save has to drop it for that kind.
            QCOMPARE(SaveAlarmLimit(tag, djlb, goods[u"P2"_s], whA, 1, 100), QString());
            // The second save replaces both limits. The upper limit goes from 100 to null, so
            // nullopt clears a stored limit instead of leaving it alone.
            QCOMPARE(SaveAlarmLimit(tag, djlb, goods[u"P2"_s], whA, 2, nullopt), QString());
        }
        // The same goods in the other warehouse is a different key and gets its own row. That
        // makes three in all: one for the whole stock, one for 甲仓 and one for 乙仓.
        QCOMPARE(SaveAlarmLimit(3110, AlarmLimit::PerWarehouse, goods[u"P2"_s], whB, 3, nullopt), QString());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ WHERE DJLB=1 AND HPID=? AND XX=2 AND SX IS NULL "
                                   "AND CKID IS NULL"_s, {goods[u"P2"_s]}), 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ WHERE DJLB=2 AND HPID=? AND CKID=? AND XX=2"_s,
                                   {goods[u"P2"_s], whA}), 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ"_s), 3);
        // The key holds against a plain insert too.
        QSqlQuery q;
        // This insert leaves CKID null, like the stored whole-stock row. A key that let null
        // warehouses repeat would accept it.
        QVERIFY(!ExecQuiet(q, u"INSERT INTO KCBJ (HPID,DJLB,XX) VALUES (?,1,5)"_s, {goods[u"P2"_s]}));
    }

    void refusedWithoutTheModifyRight()
    {
        CurCZYID = 99;  // an operator without rights rows
        QCOMPARE(SaveAlarmLimit(3109, AlarmLimit::WholeStock, goods[u"P1"_s], 0, 1, 5), u"对不起,你没有该权限!"_s);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ"_s), 0);
        TfrmKCZCBJ w(nullptr);
        QVERIFY(!w.btnEdit->isEnabled());
        // Calling the handler directly goes round the disabled button, so the handler has to
        // refuse the operator by itself.
        w.btnEditClick();
        QVERIFY(!w.editing());
    }

    void editorSavesTheFocusedGoods()
    {
        MessageRecorder rec;
        TfrmKCFCBJ w(nullptr);
        const int warehouses = GetSQLRecordCount(u"SELECT * FROM CK"_s);
        QCOMPARE(w.cxGrid1DBTableView1->model()->rows(), warehouses);
        QCOMPARE(w.gridKCBJ->model()->rows(), goods.size());  // every goods, no row written
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ"_s), 0);
        w.cxGrid1DBTableView1->setCurrentRow(warehouses - 1);  // 乙仓, the last made
        // Rows count from 0, so row 2 is P3, the goods with no stock row and no limits yet.
        w.gridKCBJ->setCurrentRow(2);
        QCOMPARE(w.cxLabel3->text(), u"P3"_s);
        QVERIFY(w.dbdtXX->isReadOnly());
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        // While editing, the goods grid is disabled, so the focused goods cannot change under the
        // typed limits, and the window's close button is off until the edit ends.
        QVERIFY(w.editing() && !w.dbdtXX->isReadOnly() && !w.gridKCBJ->isEnabled() && !w.btnClose->isEnabled());
        w.dbdtXX->setText(u"10"_s);
        w.dbdtSX->setText(u"10"_s);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{u"报警下限不能高于等于报警上线,请检查!"_s});
        QVERIFY(w.editing());
        // The equal pair 10 and 10 was refused and the window stayed in edit mode, so the same
        // edit can be corrected. An emptied box must be stored as null, not as 0.
        w.dbdtSX->clear();
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY(!w.editing());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ WHERE DJLB=2 AND CKID=? AND HPID=? AND XX=10 AND SX IS NULL"_s,
                                   {whB, goods[u"P3"_s]}),
                 1);
        // After the save the focus must still be on P3 and the boxes must show its stored limits.
        QCOMPARE(w.gridKCBJ->currentRow(), 2);
        QCOMPARE(w.dbdtXX->text(), u"10"_s);
        // Another warehouse drops an edit not saved.
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        w.dbdtXX->setText(u"7"_s);
        // This is 甲仓, where P3 has no limits, so the box goes empty instead of keeping the typed
        // 7. The count of 1 shows that no row was written for this warehouse.
        w.cxGrid1DBTableView1->setCurrentRow(warehouses - 2);
        QVERIFY(!w.editing());
        QCOMPARE(w.dbdtXX->text(), QString());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ"_s), 1);
    }

    // Another workstation saved the focused goods' limits after "修改": "保存" says so, writes
    // nothing and stays in edit mode; "取消" and "修改" again start from the stored limits.
    void editorRefusesLimitsChangedMeanwhile()
    {
        MessageRecorder rec;
        TfrmKCZCBJ w(nullptr);
        w.gridKCBJ->setCurrentRow(3);
        QCOMPARE(w.cxLabel3->text(), u"P4"_s);
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        w.dbdtXX->setText(u"3"_s);
        // Called between "修改" and "保存", this direct save plays the other workstation. P4 had no
        // limits row when the edit began, so the window has to notice a row that appeared as well
        // as one that changed.
        QCOMPARE(SaveAlarmLimit(3109, AlarmLimit::WholeStock, goods[u"P4"_s], 0, nullopt, 90), QString());
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{RecordChangedMessage()});
        QVERIFY(w.editing());
        // The typed lower limit of 3 must not be merged into the other save: XX is still null
        // beside the 90.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ WHERE XX IS NULL AND SX=90"_s), 1);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        QCOMPARE(w.dbdtSX->text(), u"90"_s);
        w.dbdtXX->setText(u"3"_s);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY(!w.editing());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KCBJ WHERE XX=3 AND SX=90"_s), 1);
        // Still the one message from the refused save; the second "保存" raised none.
        QCOMPARE(rec.texts().size(), 1);
    }

    void wholeStockQuery_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("quantities");
        // P1 upper 100 with 50 + 60; P2 lower 10 with 5 + 50 (no alarm on the total); P3 lower 1
        // and no stock row; P4 upper 20 only with 25; P5 between 1 and 1000.
        QTest::newRow("every alarm") << QString() << QString() << QStringList{u"P1"_s, u"P3"_s, u"P4"_s}
                                     << QStringList{u"110"_s, u"0"_s, u"25"_s};
        // The filter looks at the limit, not at the stock. The limits above 50 are 100 and 1000,
        // but P5 holds 10 against its 1000 and raises no alarm, so P1 is left alone.
        QTest::newRow("upper limit above 50") << u">"_s << u"50"_s << QStringList{u"P1"_s} << QStringList{u"110"_s};
        QTest::newRow("upper limit equal to 20") << u"="_s << u"20"_s << QStringList{u"P4"_s} << QStringList{u"25"_s};
    }

    void wholeStockQuery()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, quantities);
        // Neither warehouse reaches 100 alone, with 50 and 60, but the total of 110 does. A query
        // that compared warehouse by warehouse would miss P1.
        QCOMPARE(SaveAlarmLimit(3109, 1, goods[u"P1"_s], 0, nullopt, 100), QString());
        // P2 is the opposite case: its 5 in 甲仓 is under 10, but the total is 55, so it must not be
        // listed.
        QCOMPARE(SaveAlarmLimit(3109, 1, goods[u"P2"_s], 0, 10, nullopt), QString());
        QCOMPARE(SaveAlarmLimit(3109, 1, goods[u"P3"_s], 0, 1, nullopt), QString());
        QCOMPARE(SaveAlarmLimit(3109, 1, goods[u"P4"_s], 0, nullopt, 20), QString());
        QCOMPARE(SaveAlarmLimit(3109, 1, goods[u"P5"_s], 0, 1, 1000), QString());
        MessageRecorder rec;
        std::unique_ptr<QWidget> made(CreateRegisteredWindow(u"TfrmKCZCBJCX"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(made.get());
        QVERIFY(w);
        if (!op.isEmpty()) {
            // An empty operator skips this, and the query runs with the filter as the window first
            // shows it.
            w->panel->findChild<QComboBox *>(u"cbbSX"_s)->setCurrentText(op);
            w->panel->compareValue(u"SX"_s)->setText(value);
        }
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(goodsNames(w), listed);
        QCOMPARE(test::gridValues(w, u"SL"_s), quantities);
        QCOMPARE(test::footer(w, u"HPBH"_s), QString::number(listed.size()));
    }

    // A stock at exactly its lower or its upper limit has reached it: P1 holds 110 in all, 50 of
    // them in 甲仓; a limit a step beyond raises no alarm.
    void stockAtItsLimit_data()
    {
        QTest::addColumn<bool>("perWarehouse");
        QTest::addColumn<Limit>("lower");
        QTest::addColumn<Limit>("upper");
        QTest::addColumn<bool>("listed");
        for (const bool per : {false, true}) {
            // P1 is measured against its total of 110 or against the 50 in 甲仓, to match the
            // warehouse the save below uses.
            const double at = per ? 50 : 110;
            auto row = [&](const char *name) -> QTestData & {
                // The returned reference lets the caller go on streaming the remaining three
                // columns; the first one is already filled here.
                return QTest::addRow("%s: %s", per ? "per warehouse" : "whole stock", name) << per;
            };
            row("at the lower limit") << Limit(at) << Limit() << true;
            row("at the upper limit") << Limit() << Limit(at) << true;
            // For the whole stock the lower limit is 109.99 here and the upper one below is
            // 110.01. The stock of 110 lies inside both, so no alarm is due.
            row("above the lower limit") << Limit(at - 0.01) << Limit() << false;
            row("below the upper limit") << Limit() << Limit(at + 0.01) << false;
        }
    }
    void stockAtItsLimit()
    {
        QFETCH(bool, perWarehouse);
        QFETCH(Limit, lower);
        QFETCH(Limit, upper);
        QFETCH(bool, listed);
        QCOMPARE(perWarehouse ? SaveAlarmLimit(3110, 2, goods[u"P1"_s], whA, lower, upper)
                              : SaveAlarmLimit(3109, 1, goods[u"P1"_s], 0, lower, upper),
                 QString());
        MessageRecorder rec;
        std::unique_ptr<QWidget> made(CreateRegisteredWindow(perWarehouse ? u"TfrmKCFCBJCX"_s : u"TfrmKCZCBJCX"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(made.get());
        QVERIFY(w);
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(goodsNames(w), listed ? QStringList{u"P1"_s} : QStringList());
    }

    void perWarehouseQuery_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("listed");
        // P1 lower 55 in A (50: listed) and in B (60: not); P3 lower 1 in B (no stock row: 0);
        // P5 lower 10 in B (it holds its 10 in A only: 0).
        QTest::newRow("both warehouses") << QString() << QStringList{u"甲仓 P1"_s, u"乙仓 P3"_s, u"乙仓 P5"_s};
        // The text is just a mark that a warehouse is wanted: the test turns any non-empty value
        // into whB.
        QTest::newRow("warehouse B") << u"B"_s << QStringList{u"乙仓 P3"_s, u"乙仓 P5"_s};
    }

    void perWarehouseQuery()
    {
        QFETCH(QString, warehouse);
        QFETCH(QStringList, listed);
        QCOMPARE(SaveAlarmLimit(3110, 2, goods[u"P1"_s], whA, 55, nullopt), QString());
        QCOMPARE(SaveAlarmLimit(3110, 2, goods[u"P1"_s], whB, 55, nullopt), QString());
        QCOMPARE(SaveAlarmLimit(3110, 2, goods[u"P3"_s], whB, 1, nullopt), QString());
        QCOMPARE(SaveAlarmLimit(3110, 2, goods[u"P5"_s], whB, 10, nullopt), QString());
        // P5 holds 10 in 甲仓, between 5 and 20, so this row must stay off the list while the one
        // for 乙仓 is on it.
        QCOMPARE(SaveAlarmLimit(3110, 2, goods[u"P5"_s], whA, 5, 20), QString());
        std::unique_ptr<QWidget> made(CreateRegisteredWindow(u"TfrmKCFCBJCX"_s, nullptr));
        auto *w = qobject_cast<ReportWindow *>(made.get());
        w->cbbCKID->setValue(warehouse.isEmpty() ? QVariant() : QVariant(whB));
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        QStringList rows;
        const QStringList ck = test::gridValues(w, u"CKMC"_s), hp = goodsNames(w);
        // Joining the two columns row by row ties each goods to its warehouse; comparing them
        // apart would not show a wrong pairing.
        for (int i = 0; i < ck.size(); ++i)
            rows << ck.at(i) + u" "_s + hp.at(i);
        QCOMPARE(rows, listed);
        QCOMPARE(test::footer(w, u"CKBH"_s), QString::number(listed.size()));
    }
};

QTEST_MAIN(TestStockAlarms)
#include "tst_stockalarms.moc"
