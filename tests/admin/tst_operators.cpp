// Operators and their rights: saving, deleting, the permission flags.
#include "OperatorFixture.h"
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/access/Login.h"
#include "core/access/Operators.h"
#include "core/access/Permissions.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Calls the operator and rights functions directly, with no window, and checks the tables behind
// them. SaveOperator writes the CZY row and adds the missing CZYQX rows, one for each row of the
// catalogue QX. LoadOperatorRights then reads one module into RightRow values, which are changed
// in memory and written back by SaveOperatorRights. Injected failures show that saving and
// deleting either happen whole or not at all. The number 107 is the size of the catalogue, so a
// new catalogue row means changing it throughout.
class TestOperators : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    // LoadOperatorRights works by module, while the tests pick a window by its tag, so the tag is
    // translated through the catalogue.
    static int moduleOf(int tag) { return SqlScalar(u"SELECT MKID FROM QX WHERE TAG=?"_s, {tag}).toInt(); }
    // RightRow carries the catalogue ID and not the tag, hence the lookup before the search.
    static RightRow rowOf(const QList<RightRow> &rows, int tag)
    {
        const int qx = SqlScalar(u"SELECT ID FROM QX WHERE TAG=?"_s, {tag}).toInt();
        for (const RightRow &r : rows)
            if (r.qxId == qx)
                return r;
        // A tag from another module is not reported as an error: the caller gets an empty
        // RightRow, so rows must come from moduleOf() of the same tag.
        return {};
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        // Needed before every test, because ownRightsCannotBeSaved changes the global and
        // cleanup() does not put it back.
        CurCZYID = 1;
    }
    void cleanup() { db.drop(); }

    void newOperatorGetsCodeHashedPasswordAndDefaultRights()
    {
        OperatorData op;
        op.czyxm = u"  张三 "_s;
        op.bz = u"收银"_s;
        // The password and its confirmation differ only in the blanks around them, so both must be
        // trimmed before they are compared. The login below then works with plain "pw1".
        QCOMPARE(SaveOperator(op, u" pw1 "_s, u"pw1"_s), OperatorSave::Saved);
        QVERIFY(op.id > 1);
        QCOMPARE(op.czybh, u"00001"_s);
        QCOMPARE(SqlScalar(u"SELECT CZYXM FROM CZY WHERE ID=?"_s, {op.id}).toString(), u"张三"_s);
        const QString mm = SqlScalar(u"SELECT MM FROM CZY WHERE ID=?"_s, {op.id}).toString();
        QVERIFY(!mm.contains(u"pw1"_s));
        QVERIFY(CheckLogin(op.id, u"pw1"_s));
        QVERIFY(!CheckLogin(op.id, u"pw2"_s));
        // One rights row per catalogue row, with its default flags.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {op.id}), 107);
        // Joins each right to its catalogue row and compares all six flags. A count of 107
        // therefore means that no flag differs from its default in any row.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX CQ JOIN QX ON QX.ID=CQ.QXID WHERE CQ.CZYID=? AND "
                                   "CQ.SY=QX.SY AND CQ.XZ=QX.XZ AND CQ.XG=QX.XG AND CQ.SC=QX.SC AND CQ.DY=QX.DY AND CQ.SH=QX.SH"_s,
                                   {op.id}),
                 107);
        QCOMPARE(test::addOperator(u"李四"_s) > op.id, true);
        QCOMPARE(SqlScalar(u"SELECT CZYBH FROM CZY WHERE CZYXM='李四'"_s).toString(), u"00002"_s);
    }

    // Takes two rights away and sets SY=1 on the rest. After saving again there are 107 rows and
    // exactly two with SY=0: the missing ones came back at their default, and the 105 existing
    // ones were not overwritten.
    void savingAgainAddsOnlyMissingRights()
    {
        const int id = test::addOperator(u"王五"_s);
        QVERIFY(ExecSQLText(u"DELETE FROM CZYQX WHERE CZYID=? AND QXID IN (SELECT ID FROM QX WHERE TAG IN (1102,8104))"_s, {id}));
        QVERIFY(ExecSQLText(u"UPDATE CZYQX SET SY=1 WHERE CZYID=?"_s, {id}));
        OperatorData op{id, u"00001"_s, u"王五"_s, QString(), false};
        QCOMPARE(SaveOperator(op, QString(), QString()), OperatorSave::Saved);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {id}), 107);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=? AND SY=0"_s, {id}), 2);
    }

    // An empty password together with a blank confirmation counts as not typed, so the old one
    // stays valid while the other fields are saved. A typed one replaces it, again without regard
    // to blanks at the ends.
    void passwordChangesOnlyWhenTyped()
    {
        const int id = test::addOperator(u"赵六"_s, u"old"_s);
        OperatorData op{id, u"00001"_s, u"赵六"_s, u"备注"_s, false};
        QCOMPARE(SaveOperator(op, QString(), u"  "_s), OperatorSave::Saved);
        QVERIFY(CheckLogin(id, u"old"_s));
        QCOMPARE(SaveOperator(op, u"new"_s, u"new "_s), OperatorSave::Saved);
        QVERIFY(CheckLogin(id, u"new"_s));
        QVERIFY(!CheckLogin(id, u"old"_s));
        QCOMPARE(SqlScalar(u"SELECT BZ FROM CZY WHERE ID=?"_s, {id}).toString(), u"备注"_s);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("result");
        // An id of 0 stands for a new operator. The name of two blanks is empty once trimmed.
        QTest::newRow("empty name") << 0 << u"  "_s << QString() << QString() << int(OperatorSave::EmptyName);
        QTest::newRow("mismatch") << 0 << u"甲"_s << u"a"_s << u"b"_s << int(OperatorSave::Mismatch);
        QTest::newRow("administrator") << 1 << u"甲"_s << QString() << QString() << int(OperatorSave::Refused);
    }
    void refusals()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, pw);
        QFETCH(QString, confirm);
        QFETCH(int, result);
        OperatorData op{id, QString(), name, QString(), false};
        QCOMPARE(int(SaveOperator(op, pw, confirm)), result);
        // Whatever the reason for the refusal, only the administrator remains in CZY, with no
        // rights rows and the old name.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZY"_s), 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX"_s), 0);
        QCOMPARE(SqlScalar(u"SELECT CZYXM FROM CZY WHERE ID=1"_s).toString(), u"系统管理员"_s);
    }

    void failedRightsLeaveNoOperator()
    {
        // The operator's own row can already be written when the rights fail, so only undoing both
        // leaves CZY at one row.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"INSERT INTO CZYQX"_s); });
        OperatorData op;
        op.czyxm = u"半个"_s;
        QCOMPARE(SaveOperator(op, u"x"_s, u"x"_s), OperatorSave::Failed);
        SetFailureInjector({});
        // The id must be back at 0, otherwise a second try with the same data would be taken for a
        // change to an existing operator.
        QCOMPARE(op.id, 0);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZY"_s), 1);
    }

    void deleteRemovesRightsAndRefusesMakersOfDocuments()
    {
        const int used = test::addOperator(u"制单人"_s);
        const int unused = test::addOperator(u"闲人"_s);
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJBH,ZDBH,DJLB,ZDRID,SH) VALUES ('JH_202401010001','JH_202401010001',2,?,0)"_s, {used}));
        QCOMPARE(OperatorUsage(used), 1);
        QCOMPARE(OperatorUsage(unused), 0);
        QCOMPARE(DeleteOperator(used), OperatorDelete::InUse);
        QCOMPARE(DeleteOperator(1), OperatorDelete::Refused);
        QCOMPARE(DeleteOperator(unused), OperatorDelete::Deleted);
        // Counts both operators in one query: the one with a document remains and the other is
        // gone.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZY WHERE ID IN (?,?)"_s, {used, unused}), 1);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {unused}), 0);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {used}), 107);
    }

    void failedDeleteKeepsRights()
    {
        const int id = test::addOperator(u"留下"_s);
        // The blank after CZY matters. Without it the prefix would also match the delete from
        // CZYQX, and the test would no longer show that rights already deleted come back.
        SetFailureInjector([](const QString &sql) { return sql.startsWith(u"DELETE FROM CZY "_s); });
        QCOMPARE(DeleteOperator(id), OperatorDelete::Failed);
        SetFailureInjector({});
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=?"_s, {id}), 107);
    }

    // Six flags per right, where -1 marks one that does not apply. Selecting all turns 0 into 1,
    // clearing all turns 1 into 0, and -1 must survive both, in memory and after a save and
    // reload.
    void selectAllAndClearAllSkipNotApplicable_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("afterSelect");
        QTest::addColumn<QString>("afterClear");
        QTest::newRow("document") << 1102 << u"1,1,1,1,1,1"_s << u"0,0,0,0,0,0"_s;
        QTest::newRow("alarm limits") << 3109 << u"1,-1,1,-1,1,-1"_s << u"0,-1,0,-1,0,-1"_s;
        QTest::newRow("master data") << 6101 << u"1,1,1,1,-1,-1"_s << u"0,0,0,0,-1,-1"_s;
        QTest::newRow("report") << 7316 << u"1,-1,-1,-1,-1,-1"_s << u"0,-1,-1,-1,-1,-1"_s;
    }
    void selectAllAndClearAllSkipNotApplicable()
    {
        QFETCH(int, tag);
        QFETCH(QString, afterSelect);
        QFETCH(QString, afterClear);
        const int id = test::addOperator(u"甲"_s);
        QList<RightRow> rows;
        QVERIFY(LoadOperatorRights(id, moduleOf(tag), rows));
        QVERIFY(!rows.isEmpty());
        SelectAllRights(rows);
        const auto text = [](const RightRow &r) {
            QStringList s;
            for (int f : r.flags)
                s << QString::number(f);
            return s.join(u',');
        };
        QCOMPARE(text(rowOf(rows, tag)), afterSelect);
        QVERIFY(SaveOperatorRights(id, rows));
        QList<RightRow> stored;
        QVERIFY(LoadOperatorRights(id, moduleOf(tag), stored));
        QCOMPARE(text(rowOf(stored, tag)), afterSelect);

        ClearAllRights(stored);
        QCOMPARE(text(rowOf(stored, tag)), afterClear);
        QVERIFY(SaveOperatorRights(id, stored));
        // Looks at every module of the operator, although only one was saved. It therefore also
        // depends on no default flag in the other modules being 1.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=? AND (SY=1 OR XZ=1 OR XG=1 OR SC=1 OR DY=1 OR SH=1)"_s, {id}), 0);
    }

    void toggleLeavesNotApplicableAlone()
    {
        RightRow r;
        r.flags = {0, -1, 1, 0, -1, 0};
        ToggleFlag(r, 0);
        ToggleFlag(r, 1);
        ToggleFlag(r, 2);
        // Index 0 goes from 0 to 1, index 1 keeps its -1, index 2 goes from 1 to 0, and the last
        // three were not touched.
        QCOMPARE(r.flags, (std::array<int, 6>{1, -1, 0, 0, -1, 0}));
        QVERIFY(r.changed);
    }

    // The bar concerns the current operator's own rights, whoever that is. SaveOperatorRights has
    // to refuse by itself, even when the caller has not asked CanEditRightsOf first.
    void ownRightsCannotBeSaved()
    {
        const int id = test::addOperator(u"自己"_s);
        CurCZYID = id;
        QVERIFY(!CanEditRightsOf(id));
        QVERIFY(CanEditRightsOf(1));
        QList<RightRow> rows;
        QVERIFY(LoadOperatorRights(id, moduleOf(8104), rows));
        SelectAllRights(rows);
        QVERIFY(!SaveOperatorRights(id, rows));
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=? AND SY=1"_s, {id}), 0);
    }

    void failedSaveWritesNoRightAtAll()
    {
        const int id = test::addOperator(u"乙"_s);
        QList<RightRow> rows;
        QVERIFY(LoadOperatorRights(id, moduleOf(1102), rows));
        SelectAllRights(rows);
        int n = 0;
        // The counter moves only for updates of CZYQX, because && skips ++n for other statements.
        // The first two updates succeed and the third fails, so the final count of 0 requires
        // those two to be undone.
        SetFailureInjector([&n](const QString &sql) { return sql.startsWith(u"UPDATE CZYQX"_s) && ++n == 3; });
        QVERIFY(!SaveOperatorRights(id, rows));
        SetFailureInjector({});
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZYQX WHERE CZYID=? AND SY=1"_s, {id}), 0);
    }
};

// No widget is used here, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
