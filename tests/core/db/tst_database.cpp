// The database layer: schema and seeds as shipped, the SQL helpers and their messages,
// transactions, connection failures.
#include "TestDb.h"

#include "core/db/Catalogue.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/MessageHook.h"
#include "core/db/Schema.h"
#include "core/db/ShippedScripts.h"
#include "core/db/Sql.h"
#include "core/db/SqlScript.h"

#include <QFile>
#include <QSqlRecord>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

// Drives the SQL helpers against a real database that is built anew before each test and dropped
// after it, so that no test sees another's rows. Whatever the layer would tell the user is caught
// in a list, and the tests compare that list along with the return values. That makes a missing,
// doubled or wrongly worded message a failure too. Most data-driven tests keep the SQL in their
// rows and share one short body.
class TestDatabaseLayer : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    // Filled by the handler that initTestCase installs once. init empties it, so at the start of a
    // test it holds nothing, and a test that opens the database again has to clear it itself
    // before counting.
    QStringList messages;

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    void init()
    {
        // The order matters: the database is created first and the list cleared after, so that
        // anything reported during creation is not counted against the test.
        QVERIFY(db.create());
        messages.clear();
    }
    void cleanup() { db.drop(); }

    // The condition 1=0 fetches no rows but still gives the record with its field names. An equal
    // count together with every described name being found means the table has neither a missing
    // nor an extra column.
    void everyTableAndColumnExists()
    {
        for (const TableDef &t : SchemaTables()) {
            QSqlQuery q;
            QVERIFY2(OpenSQL(q, u"SELECT * FROM %1 WHERE 1=0"_s.arg(t.name)), qPrintable(t.name));
            const QSqlRecord rec = q.record();
            QCOMPARE(rec.count(), t.columns.size());
            for (const ColumnDef &c : t.columns)
                QVERIFY2(rec.indexOf(c.name) >= 0, qPrintable(t.name + u"."_s + c.name));
        }
    }

    void connectionSetsItsSession()
    {
        // A month's report must not read every header of the years before it, and parallel
        // workers are planned as the server is set (PostgreSQL); a write must reach the disk
        // before it counts (SQLite).
        if (test::TestDatabase::isPostgres()) {
            QCOMPARE(SqlScalar(u"SHOW random_page_cost"_s).toString(), u"1.1"_s);
            // PostgreSQL gives "session" as the source of a setting changed by SET on the
            // connection. Any other source passes, whatever the number is, so the test holds on
            // servers configured differently.
            QVERIFY(SqlScalar(u"SELECT source FROM pg_settings WHERE name='max_parallel_workers_per_gather'"_s).toString()
                    != u"session"_s);
        } else {
            QCOMPARE(SqlScalar(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
            QCOMPARE(SqlScalar(u"PRAGMA synchronous"_s).toInt(), 2);
        }
    }

    // Each row puts the expected values into the WHERE clause and the number of rows that must
    // meet them beside it. A seed with one wrong value therefore shows up as a count that is too
    // low.
    void seedRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("count");
        QTest::newRow("administrator") << u"SELECT * FROM CZY WHERE ID=1 AND TY=0 AND MM IS NULL"_s << 1;
        QTest::newRow("groups") << u"SELECT * FROM QXLB"_s << 2;
        QTest::newRow("modules under 其他权限") << u"SELECT * FROM QXMK WHERE LBID=2"_s << 8;
        QTest::newRow("catalogue") << u"SELECT * FROM QX"_s << 107;
        // ID is the key, so eight hits between 1 and 8 mean that each of these IDs exists and that
        // each is flagged in XTKM. One unflagged subject would give 7.
        QTest::newRow("system subjects") << u"SELECT * FROM KJKM WHERE XTKM<>0 AND ID BETWEEN 1 AND 8"_s << 8;
        QTest::newRow("warehouse 1") << u"SELECT * FROM CK WHERE ID=1"_s << 1;
        QTest::newRow("goods root") << u"SELECT * FROM HPFL WHERE ID=1 AND FLBH='00000' AND PID=0"_s << 1;
        // Each ID is tied to its own DWLB. With the two roots swapped, neither half of the OR
        // would match and the count would be 0 instead of 2.
        QTest::newRow("partner roots") << u"SELECT * FROM WLDWFL WHERE FLBH='00000' AND ((ID=1 AND DWLB=1) OR (ID=2 AND DWLB=2))"_s << 2;
        QTest::newRow("region root") << u"SELECT * FROM DQ WHERE ID=1 AND FLBH='00000'"_s << 1;
        QTest::newRow("document defaults") << u"SELECT * FROM QX WHERE TAG=1102 AND SY=0 AND XZ=0 AND SH=0"_s << 1;
        QTest::newRow("alarm defaults") << u"SELECT * FROM QX WHERE TAG=3109 AND XZ=-1 AND XG=0 AND SC=-1 AND DY=0 AND SH=-1"_s << 1;
        QTest::newRow("master data defaults") << u"SELECT * FROM QX WHERE TAG IN (6101,6115,8103) AND XZ=0 AND DY=-1 AND SH=-1"_s << 3;
        QTest::newRow("report defaults") << u"SELECT * FROM QX WHERE TAG=7316 AND SY=0 AND XZ=-1 AND XG=-1"_s << 1;
        QTest::newRow("receipt row") << u"SELECT * FROM QX WHERE TAG=1102 AND CTMC='frmJHD' AND GN='进货单' AND MKID=1"_s << 1;
        QTest::newRow("settings module name") << u"SELECT * FROM QXMK WHERE ID=6 AND MKMC='基本设置'"_s << 1;
    }
    void seedRows()
    {
        QFETCH(QString, sql);
        QFETCH(int, count);
        // A statement that cannot run counts as -1, so a misspelt column fails here as well and is
        // never taken for an empty result.
        QCOMPARE(GetSQLRecordCount(sql), count);
    }

    // Compares the two lists in both directions: the tags of the buttons are collected first, then
    // each QX row strikes out its own. It has to be changed together with the "catalogue" seed
    // row, which carries the same 107.
    void catalogueMatchesNavigation()
    {
        QSet<int> tags;
        // Buttons with tag 0 have no catalogue row and are passed over. The others must have
        // distinct tags, or two buttons would share one row of rights.
        for (const NavButton &b : NavButtons())
            if (b.tag)
            {
                QVERIFY2(!tags.contains(b.tag), qPrintable(b.caption));
                tags.insert(b.tag);
            }
        QCOMPARE(tags.size(), 107);
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT TAG FROM QX"_s));
        // remove() returns false for a tag that is not in the set, so a QX row without a button
        // fails, and so does a second row with the same tag. Tags left over at the end are buttons
        // without a row.
        while (q.next())
            QVERIFY(tags.remove(q.value(0).toInt()));
        QVERIFY(tags.isEmpty());
    }

    // The seeds hold warehouse 1 and 107 catalogue rows, so the next IDs are 2 and 108. On
    // PostgreSQL a row inserted with an explicit ID does not move the sequence on, and a sequence
    // left behind would hand out a number already taken.
    void newIdsFollowSeededKeys()
    {
        const qint64 id = InsertReturningId(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?) RETURNING ID"_s, {u"00002"_s, u"二仓"_s});
        QCOMPARE(id, 2);
        QCOMPARE(InsertReturningId(u"INSERT INTO QX (TAG) VALUES (?) RETURNING ID"_s, {9999}), 108);
    }

    void failingStatementsSayWhich_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("sql");
        QTest::newRow("open") << true << u"SELECT NOSUCH FROM CK"_s;
        QTest::newRow("exec") << false << u"UPDATE CK SET NOSUCH=1"_s;
    }
    // The whole list is compared, not just its first entry: one failure gives one message, made of
    // the runner's own prefix followed by the statement as it was passed in.
    void failingStatementsSayWhich()
    {
        QFETCH(bool, select);
        QFETCH(QString, sql);
        if (select) {
            QSqlQuery q;
            QVERIFY(!OpenSQL(q, sql));
            QCOMPARE(messages, QStringList{u"OpenTable出错"_s + sql});
        } else {
            QVERIFY(!ExecSQLText(sql));
            QCOMPARE(messages, QStringList{u"ExecSQL出错"_s + sql});
        }
    }

    // Separates "nothing found" from "could not run": no rows is 0 and says nothing, a failed
    // statement is -1 and reports. The single message at the end belongs to the third call alone.
    void recordCount()
    {
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM KJKM WHERE LB=?"_s, {1}), 2);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK WHERE ID<0"_s), 0);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM NOSUCH"_s), -1);
        QCOMPARE(messages.size(), 1);
    }

    // Every row read whole keeps its fields' names and its own values, a NULL among them, and a
    // row limit stops where it says.
    void rowsReadWholeKeepTheirFields()
    {
        // The second value is a typed null, not an empty text, so t2 is stored as NULL. The rows
        // are read back ordered by name, which puts it at index 1.
        QVERIFY(ExecSQLText(u"INSERT INTO STSZ (SNAME,SVALUE) VALUES (?,?),(?,?),(?,?)"_s,
                            {u"t1"_s, u"a"_s, u"t2"_s, QVariant(QMetaType(QMetaType::QString)), u"t3"_s, u"c"_s}));
        const QString sql = u"SELECT SNAME, SVALUE FROM STSZ WHERE SNAME IN (?,?,?) ORDER BY SNAME"_s;
        const Params names{u"t1"_s, u"t2"_s, u"t3"_s};
        for (int pass = 0; pass < 2; ++pass) {  // the second read runs the statement kept from the first
            bool ok = false;
            const QList<QSqlRecord> rows = SqlRecords(sql, names, &ok);
            QVERIFY(ok);
            QCOMPARE(rows.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(rows[i].value(u"SNAME"_s).toString(), u"t%1"_s.arg(i + 1));
                QCOMPARE(rows[i].isNull(u"SVALUE"_s), i == 1);
            }
            QCOMPARE(rows[0].value(u"SVALUE"_s).toString(), u"a"_s);
            QCOMPARE(rows[2].value(u"SVALUE"_s).toString(), u"c"_s);
            // The same statement and values match three rows, and the single-record call has to
            // give the first in the statement's order, t1.
            QCOMPARE(SqlRecord(sql, names).value(u"SNAME"_s).toString(), u"t1"_s);
        }
    }

    // Pasted into the statement, the quote in this text would end the literal and the DELETE would
    // run. Bound, it is stored and read back character for character, and the table holds two
    // rows: the seeded warehouse and this one.
    void boundValuesAreNeverSql()
    {
        const QString evil = u"x'); DELETE FROM CK; --"_s;
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?)"_s, {u"00002"_s, evil}));
        QCOMPARE(SqlScalar(u"SELECT CKMC FROM CK WHERE CKBH=?"_s, {u"00002"_s}).toString(), evil);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 2);
    }

    void likePatternsMatchLiterally()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','100%_仓')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00003','100AB仓')"_s));
        const QString sql = u"SELECT * FROM CK WHERE CKMC %1 ?%2"_s.arg(Dialect::ilike(), LikeEscapeClause());
        // As wildcards, "%_" would match every name with at least one character. Escaped by
        // LikeContains, with the escape character named by LikeEscapeClause, it finds only 100%_仓.
        // The two helpers have to be used together.
        QCOMPARE(GetSQLRecordCount(sql, {LikeContains(u"%_"_s)}), 1);
        QCOMPARE(GetSQLRecordCount(sql, {LikeContains(u"100"_s)}), 2);
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00004','Main Store')"_s));
        // The pattern is in small letters and the stored name begins with a capital, so this hit
        // depends on the operator from Dialect::ilike() ignoring ASCII case.
        QCOMPARE(GetSQLRecordCount(sql, {LikeContains(u"main"_s)}), 1);
    }

    // Letter case counts for the ASCII letters alone, alike on both engines and in memory: no
    // locale of the server turns "İ" into "i" (and finds "plain") or "Ä" into "ä", and neither
    // the Kelvin sign nor the long s is taken for a "k" or an "s".
    void caseInsensitiveAlike_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("dotted capital I") << u"İ"_s << QStringList{u"İstanbul"_s};
        QTest::newRow("small i") << u"i"_s << QStringList{u"plain"_s};
        QTest::newRow("capital ASCII") << u"PLAIN"_s << QStringList{u"plain"_s};
        QTest::newRow("umlaut, small") << u"ä"_s << QStringList{u"bär"_s};
        QTest::newRow("umlaut, capital") << u"Ä"_s << QStringList{u"ÄRA"_s};
        // The stored name ＡＢ仓 has the full-width capital, the search the small one. Full-width
        // letters are not ASCII, so they are not folded and nothing is found.
        QTest::newRow("full-width") << u"ａ"_s << QStringList();
        QTest::newRow("k, not the Kelvin sign") << u"k"_s << QStringList{u"K9"_s};
        QTest::newRow("Kelvin sign") << u"\u212A"_s << QStringList{u"\u212A9"_s};
        QTest::newRow("s, not the long s") << u"S"_s << QStringList{u"İstanbul"_s, u"Steel"_s};
        QTest::newRow("long s") << u"\u017F"_s << QStringList{u"\u017Fteel"_s};
    }
    void caseInsensitiveAlike()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        // CKBH has a unique key, so every stored name needs a code of its own. The counter gives
        // them 10, 11, 12 and so on.
        int code = 10;
        const QStringList stored{u"plain"_s, u"İstanbul"_s, u"bär"_s, u"ÄRA"_s, u"ＡＢ仓"_s,
                                 u"\u212A9"_s, u"K9"_s, u"\u017Fteel"_s, u"Steel"_s};
        for (const QString &name : stored)
            QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?)"_s, {QString::number(code++), name}));
        // Ordering by ID returns the names as they were inserted, which is the order of the stored
        // list. That lets the database's result and the in-memory one below be compared with the
        // same expected list.
        QStringList names;
        for (const QSqlRecord &r : SqlRecords(u"SELECT CKMC FROM CK WHERE CKMC %1 ?%2 ORDER BY ID"_s.arg(
                                                   Dialect::ilike(), LikeEscapeClause()),
                                               {LikeContains(search)}))
            names << r.value(0).toString();
        QCOMPARE(names, found);
        // The filters run in memory (the lookup boxes) fold as the statement does.
        QStringList inMemory;
        // Both sides have to be folded: searching "PLAIN" finds "plain" only because each is
        // brought to the same form first.
        for (const QString &name : stored)
            if (LikeFolded(name).contains(LikeFolded(search)))
                inMemory << name;
        QCOMPARE(inMemory, found);
    }

    // A text holding a NUL character runs no statement on either engine, whichever runner is
    // asked: the user is told so, never the statement's error, and nothing is written cut short.
    void nulInAValue()
    {
        const QString typed = u"东\0仓"_s;
        // Makes sure the literal kept its NUL: 东, NUL and 仓 are three characters. Had the text
        // ended at the NUL, the checks below would be testing an ordinary value.
        QCOMPARE(typed.size(), 3);
        const QString like = u"SELECT * FROM CK WHERE CKMC %1 ?%2"_s.arg(Dialect::ilike(), LikeEscapeClause());
        QSqlQuery q;
        QVERIFY(!OpenSQL(q, like, {LikeContains(typed)}));
        bool ok = true;
        QVERIFY(!SqlScalar(u"SELECT ID FROM CK WHERE CKMC=?"_s, {typed}, &ok).isValid());
        QVERIFY(!ok);
        SqlRecords(u"SELECT ID FROM CK WHERE CKBH=?"_s, {typed}, &ok);
        QVERIFY(!ok);
        QVERIFY(!ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002',?)"_s, {typed}));
        // -1 marks a statement that was not run. 0 would mean that it ran and found no row to
        // change.
        QCOMPARE(ExecSQLCount(u"UPDATE CK SET CKMC=? WHERE ID=1"_s, {typed}), -1);
        QCOMPARE(InsertReturningId(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00003',?) RETURNING ID"_s, {typed}), -1);
        // Six runners were called above, and each gave this one message. None added the OpenTable
        // or ExecSQL text of a failed statement.
        QCOMPARE(messages, QStringList(6, kNulInText));
        // The quiet runner refuses the value just the same but leaves the telling to its caller,
        // so the count of messages stays at six.
        QSqlQuery quiet(Db());
        QVERIFY(!ExecQuiet(quiet, u"INSERT INTO CK (CKBH,CKMC) VALUES ('00004',?)"_s, {typed}));
        QCOMPARE(messages.size(), 6);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 1);
        // 东 is what would be stored if the value were cut at its NUL, so this shows that the
        // UPDATE did not write the shortened name.
        QVERIFY(SqlScalar(u"SELECT CKMC FROM CK WHERE ID=1"_s).toString() != u"东"_s);
    }

    // Three cases in turn: an inner guard left without commit, an outer one left without commit,
    // and both committed. Code 00002 is used in all three, which the unique key allows only
    // because the first two really took their rows back.
    void transactionRollsBackEverything()
    {
        {
            Transaction t;
            QVERIFY(t.ok());
            QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','a')"_s));
            {
                Transaction inner;  // joins; leaving without commit dooms the action
                QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00003','b')"_s));
            }
            // The outer commit has to report failure here. A caller that ignored the result would
            // believe its rows were saved although the inner guard had already doomed them.
            QVERIFY(!t.commit());
        }
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 1);
        {
            Transaction t;
            QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','a')"_s));
            // early return: the guard's destructor rolls back
        }
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 1);
        {
            Transaction t;
            QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','a')"_s));
            {
                Transaction inner;
                // An inner commit only agrees to the action. The rows become lasting with the
                // outer commit below, which can succeed because every guard that joined has
                // agreed.
                QVERIFY(inner.commit());
            }
            QVERIFY(t.commit());
        }
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 2);
        // With all guards gone, no transaction may be left open, or the next one would join it
        // instead of starting its own.
        QVERIFY(!Transaction::active());
    }

    // The injector picks the statement to fail by its text, so the first insert goes through and
    // the second fails. The guard then leaves without a commit, and the row already written has to
    // go as well.
    void injectedFailureRollsBack()
    {
        SetFailureInjector([](const QString &sql) { return sql.contains(u"'00003'"_s); });
        {
            Transaction t;
            QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','a')"_s));
            QVERIFY(!ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00003','b')"_s));
        }
        // The injector stays in force until it is replaced, so it is taken out here and later
        // tests run their statements undisturbed.
        SetFailureInjector({});
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 1);
    }

    void uniqueKeysHold_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("KC") << u"INSERT INTO KC (CKID,HPID,SL) VALUES (1,1,0)"_s;
        QTest::newRow("WLDWZ") << u"INSERT INTO WLDWZ (DWID) VALUES (5)"_s;
        QTest::newRow("CZYQX") << u"INSERT INTO CZYQX (CZYID,QXID) VALUES (2,3)"_s;
        QTest::newRow("STSZ") << u"INSERT INTO STSZ (SNAME,SVALUE) VALUES ('SHL','13')"_s;
        QTest::newRow("document number") << u"INSERT INTO DJ (DJBH,ZDBH,DJLB) VALUES ('JH_202601010001','JH_202601010001',2)"_s;
        QTest::newRow("goods code") << u"INSERT INTO HP (HPBH,HPMC) VALUES ('A1','a')"_s;
        QTest::newRow("barcode") << u"INSERT INTO DDW (HPID,XM,TM) VALUES (7,0,'6901')"_s;
        QTest::newRow("warehouse code") << u"INSERT INTO CK (CKBH,CKMC) VALUES ('A1','a')"_s;
        QTest::newRow("unit code") << u"INSERT INTO DW (DWBH,DWMC) VALUES ('A1','a')"_s;
        QTest::newRow("brand code") << u"INSERT INTO PP (PPBH,PPMC) VALUES ('A1','a')"_s;
        QTest::newRow("department code") << u"INSERT INTO BM (BMBH,BMMC) VALUES ('A1','a')"_s;
        QTest::newRow("employee code") << u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('A1','a')"_s;
        QTest::newRow("customer code") << u"INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES ('A1','a',1)"_s;
        QTest::newRow("partner category code") << u"INSERT INTO WLDWFL (DWLB,FLBH,FLMC) VALUES (2,'A1','a')"_s;
        QTest::newRow("region code") << u"INSERT INTO DQ (FLBH,FLMC) VALUES ('A1','a')"_s;
        QTest::newRow("numbering counter") << u"INSERT INTO BHJS (ZD,QZ,XH) VALUES ('DJBH','JH_20260101',1)"_s;
    }
    // The first run must succeed, which proves that the statement itself is valid. Only then does
    // the refusal of the identical second run show that a key is at work.
    void uniqueKeysHold()
    {
        QFETCH(QString, sql);
        QVERIFY(ExecSQLText(sql));
        QVERIFY(!ExecSQLText(sql));
    }

    // What the codes' keys leave alone: empty codes, and a code of one partner kind in the other.
    void codeKeysLeave_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::newRow("goods without code") << QStringList{u"INSERT INTO HP (HPBH,HPMC) VALUES ('','a')"_s,
                                                           u"INSERT INTO HP (HPBH,HPMC) VALUES ('','b')"_s,
                                                           u"INSERT INTO HP (HPMC) VALUES ('c')"_s,
                                                           u"INSERT INTO HP (HPMC) VALUES ('d')"_s};
        QTest::newRow("slots without barcode") << QStringList{u"INSERT INTO DDW (HPID,XM) VALUES (7,0)"_s,
                                                              u"INSERT INTO DDW (HPID,XM,TM) VALUES (7,1,'')"_s,
                                                              u"INSERT INTO DDW (HPID,XM,TM) VALUES (7,2,'')"_s};
        QTest::newRow("customer and supplier") << QStringList{u"INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES ('A1','a',1)"_s,
                                                              u"INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES ('A1','b',2)"_s};
        QTest::newRow("partner categories of both kinds")
            << QStringList{u"INSERT INTO WLDWFL (DWLB,FLBH,FLMC) VALUES (1,'A1','a')"_s,
                           u"INSERT INTO WLDWFL (DWLB,FLBH,FLMC) VALUES (2,'A1','b')"_s};
        // Both categories have the same parent and the same code and are still accepted, as are
        // the two subjects below: codes in HPFL and KJKM carry no unique key.
        QTest::newRow("goods categories") << QStringList{u"INSERT INTO HPFL (PID,FLBH,FLMC) VALUES (1,'A1','a')"_s,
                                                         u"INSERT INTO HPFL (PID,FLBH,FLMC) VALUES (1,'A1','b')"_s};
        QTest::newRow("subjects") << QStringList{u"INSERT INTO KJKM (KMBH,KMMC,LB) VALUES ('A1','a',1)"_s,
                                                 u"INSERT INTO KJKM (KMBH,KMMC,LB) VALUES ('A1','b',1)"_s};
    }
    void codeKeysLeave()
    {
        QFETCH(QStringList, sql);
        for (const QString &s : sql)
            QVERIFY2(ExecSQLText(s), qPrintable(s));
    }

    // A database made before the codes had keys gets them when the program opens it; a key the
    // rows stand in the way of is left out, and the start-up says which codes are doubled.
    void olderDatabaseGetsItsKeys()
    {
        // The indexes go first, since the doubled codes could not be inserted while their keys
        // stand. CK loses its index but gets no doubles, so it shows the case where the key can
        // simply be made again.
        for (const QString &sql : {u"DROP INDEX UX_HP_HPBH"_s, u"DROP INDEX UX_CK_CKBH"_s, u"DROP INDEX UX_WLDW_DWLB_DWBH"_s,
                                   u"DROP TABLE BHJS"_s,
                                   u"INSERT INTO HP (HPBH,HPMC) VALUES ('A1','a')"_s, u"INSERT INTO HP (HPBH,HPMC) VALUES ('A1','b')"_s,
                                   u"INSERT INTO HP (HPBH,HPMC) VALUES ('B2','c')"_s, u"INSERT INTO HP (HPBH,HPMC) VALUES ('B2','d')"_s,
                                   u"INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES ('C3','a',2)"_s,
                                   u"INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES ('C3','b',2)"_s})
            QVERIFY2(ExecSQLText(sql), qPrintable(sql));
        CloseDatabase();
        QVERIFY(OpenDatabase());
        // One message covers all the tables. Goods list their codes alone, while partners put the
        // kind before the code (2:C3), because the same code is allowed once for each kind.
        QCOMPARE(messages, QStringList{u"以下编号在数据库中重复，在修改之前不能保证这些编号不再重复：\n"
                                       "货品编号（HP）：A1、B2\n往来单位编号（WLDW）：2:C3"_s});
        // The warehouses got their key and the counter its table; the goods run on without.
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('A1','a')"_s));
        QSqlQuery q;
        QVERIFY(!ExecQuiet(q, u"INSERT INTO CK (CKBH,CKMC) VALUES ('A1','b')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO BHJS (ZD,QZ,XH) VALUES ('DJBH','JH_20260101',1)"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO HP (HPBH,HPMC) VALUES ('A1','e')"_s));
        // Once the doubles are mended, the next start makes the key.
        QVERIFY(ExecSQLText(u"UPDATE HP SET HPBH=HPBH || HPMC"_s));
        // Appending the name made the goods codes A1a, A1b, B2c, B2d and A1e, all different. With
        // one of the two C3 rows deleted as well, no doubles stand in the way of either key.
        QVERIFY(ExecSQLText(u"DELETE FROM WLDW WHERE DWBH='C3' AND DWMC='b'"_s));
        messages.clear();
        CloseDatabase();
        QVERIFY(OpenDatabase());
        QVERIFY(messages.isEmpty());
        // A1 itself became free through the update above, so the first insert is accepted and the
        // second shows that the key now exists.
        QVERIFY(ExecSQLText(u"INSERT INTO HP (HPBH,HPMC) VALUES ('A1','f')"_s));
        QVERIFY(!ExecQuiet(q, u"INSERT INTO HP (HPBH,HPMC) VALUES ('A1','g')"_s));
    }

    // A server that refuses the program says why in one line: a database that is not there, a
    // table the login may not read.
    void serverRefusalSaysWhy()
    {
        if (!test::TestDatabase::isPostgres())
            QSKIP("a server's refusals (SQLite: TestConnectionFailures)");
        // Kept because the tests below open other connections. Each time, the way back to the
        // working database is OpenDatabase with these settings.
        const ConnectionSettings mine = CurrentConnection();
        ConnectionSettings other = mine;
        other.database = u"kalmor_nosuch"_s;
        QVERIFY(!OpenDatabase(other));
        QCOMPARE(DatabaseOpenRefusal(), u"不能连接到数据库!（数据库服务器%1:%2上没有数据库kalmor_nosuch）"_s.arg(mine.host).arg(mine.port));

        QVERIFY(OpenDatabase(mine));
        // Roles belong to the whole server and not to one database, so the process number keeps
        // two runs at the same time from using the same role.
        const QString role = u"kalmor_reader%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(test::TestDatabase::pgAdmin(u"DROP ROLE IF EXISTS %1"_s.arg(role)));
        QVERIFY(test::TestDatabase::pgAdmin(u"CREATE ROLE %1 LOGIN"_s.arg(role)));
        QVERIFY(ExecSQLText(u"GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1"_s.arg(role)));
        // Everything is granted and one table taken back, so DJ is the only table this login
        // cannot read and the message has to name exactly that one.
        QVERIFY(ExecSQLText(u"REVOKE SELECT ON DJ FROM %1"_s.arg(role)));
        other = mine;
        other.user = role;
        QVERIFY(!OpenDatabase(other));
        QCOMPARE(DatabaseOpenRefusal(), u"数据库登录%1没有表DJ的SELECT权限，请数据库管理员授予（GRANT SELECT ON DJ TO %1）。"_s.arg(role));
        QVERIFY(OpenDatabase(mine));
        // PostgreSQL refuses to drop a role that still holds privileges. DROP OWNED takes away
        // those granted in the current database, so it has to run on this connection and before
        // DROP ROLE.
        QVERIFY(ExecSQLText(u"DROP OWNED BY %1"_s.arg(role)));
        QVERIFY(test::TestDatabase::pgAdmin(u"DROP ROLE %1"_s.arg(role)));
    }

    void scriptsRunAgainChangeNothing()
    {
        const int before = GetSQLRecordCount(u"SELECT * FROM QX"_s);
        // The database was already filled by db.create(), so this is a repeated run: a plain
        // INSERT or CREATE in a script would either fail or double the rows.
        const ScriptResult r = RunScriptFolder(Db(), QStringLiteral(KALMOR_SQL_DIR) + u"/"_s +
                                                        EngineFolder(CurrentEngine()));
        QCOMPARE(r.failed, 0);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM QX"_s), before);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CZY"_s), 1);
    }

    void shippedScriptsAreCurrent()
    {
        // The committed Sql/ files are the ones the schema description makes.
        for (Engine e : {Engine::SQLite, Engine::Postgres}) {
            // Both engines' scripts are compared whichever engine the tests run on, since no
            // database is needed for it. The files are opened without text mode, so changed line
            // ends count as a difference too.
            for (const auto &[name, text] : ShippedScripts(e)) {
                QFile f(QStringLiteral(KALMOR_SQL_DIR) + u"/"_s + EngineFolder(e) + u"/"_s + name);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
                QVERIFY2(QString::fromUtf8(f.readAll()) == text,
                         "Sql/ is stale: run build/kalmor-dbinit --write-sql Sql");
            }
        }
    }

    void scriptBatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("no GO runs nothing") << u"SELECT 1\n"_s << QStringList{};
        // Shows several rules at once: GO counts in small letters and with spaces around it, empty
        // lines vanish while the indentation of "  1" stays, and "tail" is dropped because no GO
        // follows it.
        QTest::newRow("blank lines dropped") << u"SELECT\n\n  1\n go \nSELECT 2\nGO\ntail"_s
                                             << QStringList{u"SELECT\n  1"_s, u"SELECT 2"_s};
        QTest::newRow("crlf") << u"SELECT 1\r\nGO\r\n"_s << QStringList{u"SELECT 1"_s};
    }
    void scriptBatches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, batches);
        QCOMPARE(SplitSqlBatches(text), batches);
    }
};

// Opens databases that must be refused, and checks that the attempt leaves the disk as it was.
// Each test makes its own temporary program folder and reads its settings from there, so it needs
// no working database.
class TestConnectionFailures : public QObject {
    Q_OBJECT
private slots:
    void refusedDatabases_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        // SQLite normally creates a file that is not there. A mistyped path must not leave the
        // user with a new empty database, so the file has to be still missing afterwards.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray("this is a text file, not a database\n") << true;
        // To SQLite a file of zero length is a valid database without tables. Opening it raises no
        // error by itself, so the refusal has to come from looking at what it contains.
        QTest::newRow("empty SQLite database") << QByteArray() << true;
    }
    void refusedDatabases()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(u"Data"_s);
        const QString file = dir.filePath(u"Data/DB.db"_s);
        if (create) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = create ? content : QByteArray();
        // The folder holds no connection file, and the settings then fall back to SQLite, as the
        // next check confirms.
        ConnectionSettings cs = ReadConnectionSettings(dir.path() + u"/"_s);
        QCOMPARE(cs.engine, Engine::SQLite);
        QVERIFY(!OpenDatabase(cs));
        CloseDatabase();
        QCOMPARE(QFile::exists(file), create);  // nothing created
        if (create) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);  // nothing written
        }
    }

    void unreachableServer()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(ConnectionFileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[database]\nengine=postgresql\nhost=127.0.0.1\nport=1\ndatabase=x\nuser=x\n");
        // Closing writes the buffered text to disk. ReadConnectionSettings opens the file by its
        // path and could otherwise find it empty.
        ini.close();
        const ConnectionSettings cs = ReadConnectionSettings(dir.path() + u"/"_s);
        QCOMPARE(cs.engine, Engine::Postgres);
        // The connection file names no password, so the default one has to be filled in.
        QCOMPARE(cs.password, DefaultDatabasePassword());
        QVERIFY(!OpenDatabase(cs));
        QCOMPARE(DatabaseOpenRefusal(), u"不能连接到数据库!（数据库服务器127.0.0.1:1没有响应：服务器没有运行，或不能从本机访问）"_s);
        CloseDatabase();
    }
};

// The usual Qt Test main macros run a single class, so main is written out to run two. The results
// are joined with OR: qExec returns 0 when all tests pass, and a failure in either class makes the
// exit code non-zero.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rc = 0;
    {
        TestDatabaseLayer t;
        rc |= QTest::qExec(&t, argc, argv);
    }
    // These tests choose their engine through their own settings, not through the run's, so the
    // SQLite run alone covers them, the unreachable PostgreSQL server included.
    if (!test::TestDatabase::isPostgres()) {
        TestConnectionFailures t;
        rc |= QTest::qExec(&t, argc, argv);
    }
    return rc;
}

#include "tst_database.moc"
