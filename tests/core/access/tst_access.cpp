// Settings, rights and operator passwords.
#include "TestDb.h"

#include "core/access/Login.h"
#include "core/db/MessageHook.h"
#include "core/access/Password.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/db/Database.h"
#include "core/db/StatementBatch.h"
#include "core/db/Sql.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Runs the settings, rights and password functions against a real database and compares what they
// return with what the stored rows should give. Operators and rights rows are written with plain
// SQL, settings and passwords through the core's own functions. QtTest calls each data-driven slot
// once per row of its _data table, with init() and cleanup() around every call, so no row sees
// what another stored. The current operator is a global, CurCZYID, which rights() must set before
// it asks for a right.
class TestAccess : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    // Operator 2 with one rights row for the receipt window (QX row of tag 1102).
    void addOperator(int id, bool disabled = false)
    {
        // MM starts as NULL, the state of an operator whose password was never set; the login()
        // rows without a stored password depend on it.
        QVERIFY(ExecSQLText(u"INSERT INTO CZY (ID,CZYBH,CZYXM,MM,TY) VALUES (?,?,?,NULL,?)"_s,
                            {id, u"00%1"_s.arg(id), u"操作员%1"_s.arg(id), disabled ? 1 : 0}));
    }
    void addRights(int czyId, int tag, int sy, int xz, int sh)
    {
        // The SELECT turns the window's tag into the QX row's ID. A tag that QX lacks inserts no
        // row and raises no SQL error, so the operator would simply have no right.
        QVERIFY(ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) "
                            "SELECT ?,ID,?,?,0,0,0,? FROM QX WHERE TAG=?"_s,
                            {czyId, sy, xz, sh, tag}));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
    }
    void init()
    {
        QVERIFY(db.create());
        // The database is new each time but this global is not: without the reset the operator set
        // by rights() would carry over into the next test.
        CurCZYID = 0;
    }
    void cleanup() { db.drop(); }

    void settingReading_data()
    {
        // A null text means the setting is not stored. In these rows only "0" and "FALSE" read as
        // off, while a missing or unreadable value reads as on. As a number the whole text must be
        // an integer: "13" gives 13, "13.5" and "True" give 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("number");
        QTest::newRow("missing") << QString() << true << 0;
        QTest::newRow("-1") << u"-1"_s << true << -1;
        QTest::newRow("0") << u"0"_s << false << 0;
        QTest::newRow("1") << u"1"_s << true << 1;
        QTest::newRow("True") << u"True"_s << true << 0;
        QTest::newRow("FALSE") << u"FALSE"_s << false << 0;
        QTest::newRow("garbage") << u"abc"_s << true << 0;
        QTest::newRow("13") << u"13"_s << true << 13;
        QTest::newRow("13.5 is no integer") << u"13.5"_s << true << 0;
    }
    void settingReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, on);
        QFETCH(int, number);
        if (!text.isNull())
            QVERIFY(SaveSetting(u"K"_s, text));
        QCOMPARE(LoadBoolSetting(u"K"_s), on);
        QCOMPARE(LoadIntSetting(u"K"_s), number);
    }

    void saveSettingUpserts()
    {
        QVERIFY(!SaveSetting(QString(), u"x"_s));
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        QVERIFY(SaveSetting(u"SHL"_s, u"17"_s));
        // The second save must overwrite the row; a second row for the name would make this count
        // 2.
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM STSZ WHERE SNAME='SHL'"_s), 1);
        QCOMPARE(LoadSetting(u"SHL"_s), u"17"_s);
        QVERIFY(SaveSetting(u"BZ"_s, u"it's 100%"_s));  // quotes are values, not SQL
        QCOMPARE(LoadSetting(u"BZ"_s), u"it's 100%"_s);
        QCOMPARE(LoadSetting(QString()), QString());
        // Several at once: each as it is read alone, in the order asked, empty where missing.
        QCOMPARE(LoadSettings({u"BZ"_s, u"NOSUCH"_s, u"SHL"_s}), (QStringList{u"it's 100%"_s, QString(), u"17"_s}));
        QCOMPARE(LoadSettings({}), QStringList());
    }

    // Within an action the settings come from one read sent ahead; what the action saves, and
    // what was saved before the next action, is what they read.
    void settingsReadAhead()
    {
        QVERIFY(SaveSetting(u"SHL"_s, u"13"_s));
        {
            Transaction tr;
            DeferWritesToCommit();
            // RunningTrip() is dereferenced at once, so it must not be null here; the transaction
            // is therefore opened first.
            ReadSettingsAhead(*RunningTrip());
            QCOMPARE(LoadSetting(u"SHL"_s), u"13"_s);
            QCOMPARE(LoadSettings({u"NOSUCH"_s, u"SHL"_s}), (QStringList{QString(), u"13"_s}));
            QVERIFY(SaveSetting(u"SHL"_s, u"14"_s));
            // The write may still be waiting for the commit, so reading 14 shows that a save also
            // replaces the value read ahead.
            QCOMPARE(LoadSetting(u"SHL"_s), u"14"_s);
            QVERIFY(tr.commit());
        }
        // Saved between the two actions: a value kept from the first one would make the second
        // read 14.
        QVERIFY(SaveSetting(u"SHL"_s, u"15"_s));
        {
            Transaction tr;
            DeferWritesToCommit();
            ReadSettingsAhead(*RunningTrip());
            QCOMPARE(LoadSetting(u"SHL"_s), u"15"_s);
            QVERIFY(tr.commit());
        }
        QCOMPARE(LoadSetting(u"SHL"_s), u"15"_s);
    }

    void rights_data()
    {
        QTest::addColumn<int>("operatorId");
        // Each entry is stored as both SY and XZ. With {1, 0} HasRight follows the first row and
        // allows, while NavigationAllows refuses because of the second. Unlike a setting, -1 does
        // not count as on here.
        QTest::addColumn<QList<int>>("syRows");  // one rights row per entry, in ID order
        QTest::addColumn<bool>("hasXZ");
        QTest::addColumn<bool>("navigation");
        QTest::newRow("administrator without rows") << 1 << QList<int>{} << true << true;
        QTest::newRow("no row") << 2 << QList<int>{} << false << false;
        QTest::newRow("one row, 1") << 2 << QList<int>{1} << true << true;
        QTest::newRow("one row, 0") << 2 << QList<int>{0} << false << false;
        QTest::newRow("one row, -1") << 2 << QList<int>{-1} << false << false;
        QTest::newRow("two rows, first decides HasRight") << 2 << QList<int>{1, 0} << true << false;
        QTest::newRow("two rows, first refuses") << 2 << QList<int>{0, 1} << false << false;
    }
    void rights()
    {
        QFETCH(int, operatorId);
        QFETCH(QList<int>, syRows);
        QFETCH(bool, hasXZ);
        QFETCH(bool, navigation);
        addOperator(2);
        // Two rows for one catalogue row need the unique key out of the way: the
        // rights rules must still hold for databases that already carry such rows.
        if (syRows.size() > 1)
            QVERIFY(ExecSQLText(u"DROP INDEX UX_CZYQX_CZYID_QXID"_s));
        // Insertion order matters, as {1, 0} and {0, 1} must give opposite answers for XZ.
        for (int v : syRows)
            addRights(2, 1102, v, v, 0);
        CurCZYID = operatorId;
        QCOMPARE(HasRight(u"XZ"_s, 1102), hasXZ);
        QCOMPARE(NavigationAllows(1102), navigation);
        QCOMPARE(HasRight(u"SH"_s, 1102), operatorId == 1);
        // Text that names no right gives operator 2 nothing, while operator 1 is allowed whatever
        // the name.
        QCOMPARE(HasRight(u"XZ; DROP TABLE CZY"_s, 1102), operatorId == 1);
    }

    void passwordHash()
    {
        const QString h = HashPassword(u"Secret 密码'"_s);
        QVERIFY(h.startsWith(u"$argon2"_s));
        QVERIFY(!h.contains(u"Secret"_s));
        QVERIFY(VerifyPassword(h, u"Secret 密码'"_s));
        QVERIFY(!VerifyPassword(h, u"secret 密码'"_s));
        QVERIFY(!VerifyPassword(h, QString()));
        // An empty stored hash stands for no password and matches only an empty one.
        QVERIFY(VerifyPassword(QString(), QString()));
        QVERIFY(!VerifyPassword(QString(), u"x"_s));
    }

    void login_data()
    {
        QTest::addColumn<QString>("stored");  // null: never set
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty password, nothing typed") << QString() << false << QString() << true;
        QTest::newRow("empty password, spaces typed") << QString() << false << u"  "_s << true;
        QTest::newRow("empty password, something typed") << QString() << false << u"a"_s << false;
        QTest::newRow("right password") << u"abc"_s << false << u"abc"_s << true;
        QTest::newRow("spaces around are trimmed") << u"abc"_s << false << u" abc "_s << true;
        QTest::newRow("letter case counts") << u"abc"_s << false << u"ABC"_s << false;
        QTest::newRow("quote in password") << u"a'b"_s << false << u"a'b"_s << true;
        QTest::newRow("wrong password") << u"abc"_s << false << u"abd"_s << false;
        QTest::newRow("disabled operator") << u"abc"_s << true << u"abc"_s << false;
    }
    void login()
    {
        QFETCH(QString, stored);
        QFETCH(bool, disabled);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        addOperator(2, disabled);
        if (!stored.isNull())
            QVERIFY(StoreOperatorPassword(2, stored));
        QCOMPARE(CheckLogin(2, typed), ok);
        // An unknown operator is refused even with nothing typed, which would let in an existing
        // operator without a password.
        QVERIFY(!CheckLogin(99, typed));
    }

    void changePassword()
    {
        addOperator(2);
        QVERIFY(StoreOperatorPassword(2, u"old"_s));
        QCOMPARE(ChangePassword(2, u"OLD"_s, u"new"_s, u"new"_s), PasswordChange::WrongOld);
        QCOMPARE(ChangePassword(2, u"old"_s, u"new"_s, u"neW"_s), PasswordChange::Mismatch);
        // Neither refusal above may have touched the stored password.
        QVERIFY(CheckLogin(2, u"old"_s));
        // Both entries are trimmed before they are compared, so " new " and "new" agree.
        QCOMPARE(ChangePassword(2, u"old"_s, u" new "_s, u"new"_s), PasswordChange::Changed);
        QVERIFY(CheckLogin(2, u"new"_s));
        QCOMPARE(ChangePassword(2, u"new"_s, QString(), QString()), PasswordChange::Changed);
        QVERIFY(CheckLogin(2, QString()));
        const QString stored = SqlScalar(u"SELECT MM FROM CZY WHERE ID=2"_s).toString();
        // An emptied password is stored as a hash of the empty text, not put back to NULL.
        QVERIFY(stored.startsWith(u"$argon2"_s));
    }
};

QTEST_GUILESS_MAIN(TestAccess)
#include "tst_access.moc"
