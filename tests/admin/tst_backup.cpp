// Backup, restore and compaction of the live database, on the engine of the run.
#include "AcctFixture.h"
#include "../../bench/BookGenerator.h"
#include "DbSnapshot.h"
#include "TestDb.h"

#include "core/db/AppPath.h"
#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/PgTools.h"
#include "core/db/Restore.h"
#include "core/db/RestoreChecks.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "core/masters/MasterRecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

class TestBackup : public QObject {
    Q_OBJECT
    test::TestDatabase db;

    static QStringList snapshot() { return test::DatabaseSnapshot(); }

    // Data/ holds nothing but the live database (and its log) after any restore or compaction.
    QStringList leftovers() const
    {
        QStringList files = QDir(db.home() + u"Data"_s).entryList(QDir::Files);
        files.removeAll(u"DB.db"_s);
        files.removeAll(u"DB.db-wal"_s);
        files.removeAll(u"DB.db-shm"_s);
        files.removeAll(u"DB.db.claim"_s);  // the workstations' claim on the file, kept beside it
        return files;
    }

    // The first column of a statement's rows, in order.
    static QStringList values(const QString &sql)
    {
        QSqlQuery q;
        const bool ok = OpenSQL(q, sql);
        QStringList out;
        while (ok && q.next())
            out << q.value(0).toString();
        return ok ? out : QStringList{u"unreadable"_s};
    }

    // The keys and indexes of the database with their definitions, as the engine reports them.
    static QStringList indexes()
    {
        return values(CurrentEngine() == Engine::Postgres
                          ? u"SELECT indexname || ' ' || indexdef FROM pg_indexes WHERE schemaname=current_schema() "
                             "ORDER BY indexname"_s
                          : u"SELECT name || ' ' || COALESCE(sql, '') FROM sqlite_master WHERE type='index' ORDER BY name"_s);
    }

    // Objects of the database other than its tables and indexes, and the one table the tests add.
    static QStringList otherObjects()
    {
        return values(CurrentEngine() == Engine::Postgres
                          ? u"SELECT 'view ' || viewname FROM pg_views WHERE schemaname=current_schema() UNION ALL "
                             "SELECT 'trigger ' || tgname FROM pg_trigger WHERE NOT tgisinternal UNION ALL "
                             "SELECT 'table ' || tablename FROM pg_tables WHERE schemaname=current_schema() "
                             "AND tablename='extra'"_s
                          : u"SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('view','trigger') "
                             "OR name='EXTRA'"_s);
    }

    static void makeOld(const QString &file)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
    }

    static void touch(const QString &file)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // A backup of the database with an object we never make, or with rows our keys refuse; the
    // live database is put back as it was.
    static void backUpWithObject(const QString &kind, const QString &file)
    {
        const bool pg = CurrentEngine() == Engine::Postgres;
        QStringList undo;
        if (kind == u"trigger"_s) {
            if (pg) {
                QVERIFY(ExecSQLText(u"CREATE FUNCTION empty_kc() RETURNS trigger LANGUAGE plpgsql AS "
                                    "'BEGIN DELETE FROM KC; RETURN NEW; END'"_s));
                QVERIFY(ExecSQLText(u"CREATE TRIGGER t_empty_kc AFTER INSERT ON DJ FOR EACH ROW EXECUTE FUNCTION empty_kc()"_s));
                undo << u"DROP TRIGGER t_empty_kc ON DJ"_s << u"DROP FUNCTION empty_kc()"_s;
            } else {
                QVERIFY(ExecSQLText(u"CREATE TRIGGER T_EMPTY_KC AFTER INSERT ON DJ BEGIN DELETE FROM KC; END"_s));
                undo << u"DROP TRIGGER T_EMPTY_KC"_s;
            }
        } else if (kind == u"view"_s) {
            QVERIFY(ExecSQLText(u"CREATE VIEW V_KC AS SELECT * FROM KC"_s));
            undo << u"DROP VIEW V_KC"_s;
        } else if (kind == u"own table"_s) {
            QVERIFY(ExecSQLText(u"CREATE TABLE EXTRA (ID INTEGER)"_s));
            undo << u"DROP TABLE EXTRA"_s;
        } else if (kind == u"keys"_s) {
            QVERIFY(ExecSQLText(u"DROP INDEX UX_KC_CKID_HPID"_s));
            QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,5,1,10)"_s));
            QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,5,2,20)"_s));
            undo << u"DELETE FROM KC"_s << u"CREATE UNIQUE INDEX UX_KC_CKID_HPID ON KC (CKID,HPID)"_s;
        }
        QVERIFY(BackupDatabaseTo(file));
        for (const QString &sql : undo)
            QVERIFY2(ExecSQLText(sql), qPrintable(sql));
    }

    static void addSomeData()
    {
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC,ZJM) VALUES ('00002','东仓','DC')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID,DQID,QCYSYF) VALUES ('00001','甲公司',1,1,1,12.5)"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO STSZ (SNAME,SVALUE) VALUES ('SHL','13')"_s));
    }

    static bool pg() { return CurrentEngine() == Engine::Postgres; }

    // A backup of books holding one audited receipt, edited by hand before it was taken.
    static void backUpEdited(const test::Basics &b, const QString &edit, const QString &file, const Params &params = {})
    {
        QVERIFY(test::addReceipt(b, 1) > 0);
        QVERIFY(ExecSQLText(edit, params));
        QVERIFY(BackupDatabaseTo(file));
    }

    // A SQLite file of the program's schema made apart from the live database (whatever its
    // engine), with one warehouse more than the seeds.
    static QString sqliteFile(const QString &path, bool wal)
    {
        using Kind = test::TestDatabase::SqliteFile;
        const QString warehouse = u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','东仓')"_s;
        if (!test::TestDatabase::makeSqliteFile(path, wal ? Kind::SchemaInWal : Kind::Schema, {warehouse}))
            QTest::qFail("the SQLite file could not be made", __FILE__, __LINE__);
        return path;
    }

    // The backup of another program's database, in the form of the run's engine: a SQLite file,
    // or a dump of a database of the server holding tables of its own.
    void foreignBackup(const QString &file)
    {
        const QString sql = u"CREATE TABLE ACCOUNTS (ID INTEGER PRIMARY KEY, NAME VARCHAR(40))"_s;
        if (!pg()) {
            QVERIFY(test::TestDatabase::makeSqliteFile(file, test::TestDatabase::SqliteFile::Empty,
                                                       {sql, u"INSERT INTO ACCOUNTS (NAME) VALUES ('x')"_s}));
            return;
        }
        const QString name = u"kalmor_foreign%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(test::TestDatabase::createPgDatabase(name));
        const ConnectionSettings cs = test::TestDatabase::pgSettings(name);
        QVERIFY(test::TestDatabase::execOn(cs, {sql}));
        const ToolRun r = PgDumpTo(cs, file);
        test::TestDatabase::dropPgDatabase(name);
        QVERIFY2(r.ok, qPrintable(r.errors));
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
    }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void backupThenRestoreGivesBackTheBackedUpData()
    {
        addSomeData();
        const QStringList atBackup = snapshot();
        const QString file = db.backupFile() + ManualBackupFile(DefaultBackupName());
        QVERIFY(BackupDatabaseTo(file));
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(!QFileInfo::exists(file + u".tmp"_s));

        QVERIFY(ExecSQLText(u"UPDATE CK SET CKMC='改过的名字' WHERE ID=1"_s));
        QVERIFY(ExecSQLText(u"DELETE FROM WLDW"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00001','个')"_s));
        QVERIFY(snapshot() != atBackup);

        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(snapshot(), atBackup);
        QCOMPARE(leftovers(), QStringList());
        // Keys keep counting after the restored rows.
        const qint64 id = InsertReturningId(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00003','新仓') RETURNING ID"_s);
        QVERIFY(id > 2);
    }

    // Whatever the program saves, its backup restores: texts as long as their columns hold (255
    // characters, one beyond the basic plane counting one) on a document, its line and a master
    // record come back whole. One character more never reaches the database: the stores refuse
    // it, so no backup carries what the restore would refuse.
    void longestTextsComeBack()
    {
        const test::Basics b = test::addBasics();
        const QString longest = u"备"_s.repeated(253) + u"😀x"_s;
        Document d = test::receiptOf(b, 1);
        d.header.BZ = longest;
        d.lines[0].BZ = longest;
        const qint64 id = test::saveNew(d);
        QVERIFY(id > 0);
        QVERIFY(SaveMasterRecord(MasterKind::CK, 0, {{u"CKBH"_s, u"00009"_s}, {u"CKMC"_s, longest}, {u"BZ"_s, longest}}).ok);
        Document more = d;
        more.header.BZ = longest + u"x"_s;
        QCOMPARE(DocumentStore::save(more, true).status, StoreResult::Refused);
        QVERIFY(!SaveMasterRecord(MasterKind::CK, 0, {{u"CKBH"_s, u"00010"_s}, {u"CKMC"_s, longest + u"x"_s}}).ok);

        const QStringList atBackup = snapshot();
        const QString file = db.backupFile() + ManualBackupFile(DefaultBackupName());
        QVERIFY(BackupDatabaseTo(file));
        QVERIFY(ExecSQLText(u"DELETE FROM CK WHERE CKBH='00009'"_s));
        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        QCOMPARE(snapshot(), atBackup);
        QCOMPARE(SqlScalar(u"SELECT BZ FROM DJ WHERE ID=?"_s, {id}).toString(), longest);
        QCOMPARE(SqlScalar(u"SELECT BZ FROM DJL WHERE ZDBH=?"_s, {d.header.ZDBH}).toString(), longest);
        QCOMPARE(SqlScalar(u"SELECT CKMC FROM CK WHERE CKBH='00009'"_s).toString(), longest);
    }

    // Documents of every kind (and on PostgreSQL the numbering counter they drew from) go out
    // with a backup and come back whole, row for row in every table; numbering and keys go on
    // after them.
    void everyTableComesBackRowForRow()
    {
        bench::GenOptions o;
        o.goods = 10;
        o.partners = 6;
        o.documents = pg() ? 140 : 200;
        o.years = 1;
        bench::BookGenerator gen(o);
        QVERIFY(gen.masterData());
        QVERIFY(gen.history(false));
        QVERIFY2(SqlScalar(u"SELECT COUNT(DISTINCT DJLB) FROM DJ"_s).toInt() >= 16,
                 qPrintable(SqlScalar(u"SELECT COUNT(DISTINCT DJLB) FROM DJ"_s).toString()));
        test::Basics b;
        b.goods = gen.goods.first();
        b.unit = gen.units.value(b.goods).first().first;
        b.wh = gen.warehouses.first();
        b.supplier = gen.suppliers.first();
        QVERIFY(test::addReceipt(b, 3) > 0);  // numbered today: the counter holds a row on PostgreSQL
        if (pg())
            QVERIFY(SqlScalar(u"SELECT COUNT(*) FROM BHJS"_s).toInt() > 0);
        const QStringList atBackup = snapshot();
        const QString file = db.backupFile() + u"books.bak"_s;
        QVERIFY(BackupDatabaseTo(file));

        // Later work the restore takes back.
        QVERIFY(test::addReceipt(b, 5) > 0);
        QVERIFY(ExecSQLText(u"DELETE FROM DJL WHERE ID IN (SELECT MIN(ID) FROM DJL)"_s));
        QVERIFY(snapshot() != atBackup);

        QString detail;
        QCOMPARE(RestoreDatabaseFrom(file, &detail), RestoreResult::Restored);
        QCOMPARE(detail, QString());
        const QStringList restored = snapshot();
        QCOMPARE(restored.size(), atBackup.size());
        for (int i = 0; i < restored.size(); ++i)
            QCOMPARE(restored.at(i), atBackup.at(i));
        // The next receipt of today gets the next number and the next keys.
        const qint64 maxId = SqlScalar(u"SELECT MAX(ID) FROM DJ"_s).toLongLong();
        const qint64 id = test::addReceipt(b, 1);
        QVERIFY(id > maxId);
        QCOMPARE(SqlScalar(u"SELECT COUNT(DISTINCT DJBH) FROM DJ WHERE DJLB=2 AND DJRQ=?"_s, {QDate::currentDate()}).toInt(),
                 2);
    }

    // A backup whose key counter stood at its end (pushed there by hand or by damage) comes back
    // with the counter after the largest key its rows hold: documents can be saved afterwards.
    void counterAtItsEndComesBackFromTheRows()
    {
        const test::Basics b = test::addBasics();
        QVERIFY(test::addReceipt(b, 2) > 0);
        const qint64 maxId = SqlScalar(u"SELECT MAX(ID) FROM DJ"_s).toLongLong();
        const qint64 maxPlace = SqlScalar(u"SELECT MAX(SHXH) FROM DJ"_s).toLongLong();
        QVERIFY(maxPlace > 0);
        QVERIFY(ExecSQLText(pg() ? u"SELECT setval(pg_get_serial_sequence('dj','id'), 2147483647)"_s
                                 : u"UPDATE sqlite_sequence SET seq=9223372036854775807 WHERE name='DJ'"_s));
        if (pg())  // the posting order's counter too
            QVERIFY(ExecSQLText(u"SELECT setval('shxh_seq', 2147483647)"_s));
        const QString file = db.backupFile() + u"counter.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        const qint64 id = test::addReceipt(b, 1);
        QCOMPARE(id, maxId + 1);
        QCOMPARE(SqlScalar(u"SELECT SHXH FROM DJ WHERE ID=?"_s, {id}).toLongLong(), maxPlace + 1);
    }

    // A counter at the end of its range leaves nothing for the next row, document number or place
    // in the order of audit (every later save of that kind would fail): refused, naming the table.
    void counterAtItsEndIsRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("named");
        QTest::newRow("a key") << u"INSERT INTO CK (ID,CKBH,CKMC) VALUES (2147483647,'00009','末仓')"_s << u"表CK的编号（ID）"_s;
        QTest::newRow("the document numbering")
            << u"INSERT INTO BHJS (ZD,QZ,XH) VALUES ('DJBH','JH_20240115',2147483647)"_s << u"表BHJS的单据编号计数（XH）"_s;
        QTest::newRow("the order of audit") << u"UPDATE DJ SET SHXH=2147483647"_s << u"表DJ的审核顺序（SHXH）"_s;
    }
    void counterAtItsEndIsRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, named);
        const test::Basics b = test::addBasics();
        const QString file = db.backupFile() + u"counter.bak"_s;
        backUpEdited(b, edit, file);
        QVERIFY(ExecSQLText(u"DELETE FROM CK WHERE ID=2147483647"_s));
        QVERIFY(ExecSQLText(u"DELETE FROM BHJS WHERE XH=2147483647"_s));
        QVERIFY(ExecSQLText(u"UPDATE DJ SET SHXH=1"_s));
        const QStringList before = snapshot();
        QString detail;
        QCOMPARE(RestoreDatabaseFrom(file, &detail), RestoreResult::Invalid);
        QVERIFY2(detail.startsWith(named) && detail.contains(u"最大值"_s), qPrintable(detail));
        QCOMPARE(snapshot(), before);
        QCOMPARE(leftovers(), QStringList());
        QVERIFY(test::addReceipt(b, 1) > 0);
    }

    // SQLite keeps whatever a hand-edited file holds; a restore takes no value that does not
    // fit its column, and says which table and column hold it. Nor, on either engine, what no
    // window and no import lets in: a text holding a control character (PostgreSQL holds every
    // one but NUL; SQLite a NUL too, and its own length() stops there, so a long name hides
    // behind one), bytes that are no text, and document lines whose document is not there.
    void valueOfAnotherKindIsRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");  // bound as the edit's one value, when given
        QTest::addColumn<QString>("named");
        const bool pg = test::TestDatabase::isPostgres();
        const QString control = pg ? u"表CK的列CKMC中有含控制字符的文字"_s : u"表CK的列CKMC中有含控制字符（或空字符）的文字"_s;
        QTest::newRow("a bell inside a name") << u"UPDATE CK SET CKMC=?"_s << u"总\a仓"_s << control;
        QTest::newRow("an escape at the end of a remark")
            << u"UPDATE CK SET BZ=?"_s << u"备注\x1b"_s << QString(control).replace(u"CKMC"_s, u"BZ"_s);
        QTest::newRow("lines without their document") << u"DELETE FROM DJ"_s << QString() << u"备份中有单据明细没有其单据"_s;
        if (pg)  // PostgreSQL's typed columns refuse the rest when they are written: a dump cannot hold them
            return;
        QTest::newRow("a NUL inside a name") << u"UPDATE CK SET CKMC='总' || char(0) || '仓'"_s << QString() << control;
        QTest::newRow("a long name behind a NUL")
            << u"UPDATE CK SET CKMC='a' || char(0) || substr(hex(zeroblob(210)),1,408)"_s << QString() << control;
        QTest::newRow("bytes that are no text")
            << u"UPDATE CK SET CKMC=CAST(X'E4B8C3' AS TEXT)"_s << QString() << u"表CK的列CKMC中有不是有效文字（UTF-8）的值"_s;
        QTest::newRow("text as a quantity") << u"UPDATE KC SET SL='abc'"_s << QString() << u"表KC的列SL"_s;
        QTest::newRow("a blob as an amount") << u"UPDATE KC SET JE=X'00FF'"_s << QString() << u"表KC的列JE"_s;
        QTest::newRow("a number too large") << u"UPDATE KC SET JE=1e16"_s << QString() << u"表KC的列JE"_s;
        QTest::newRow("a date written the other way") << u"UPDATE DJ SET DJRQ='31/02/2024'"_s << QString() << u"表DJ的列DJRQ"_s;
        QTest::newRow("a day February lacks") << u"UPDATE DJ SET DJRQ='2023-02-29'"_s << QString() << u"表DJ的列DJRQ"_s;
        QTest::newRow("a time that is none") << u"UPDATE DJ SET ZDSJ='2024-01-15 25:00:00'"_s << QString() << u"表DJ的列ZDSJ"_s;
        QTest::newRow("yes as the audited flag") << u"UPDATE DJ SET SH='yes'"_s << QString() << u"表DJ的列SH"_s;
        QTest::newRow("a half as the audited flag") << u"UPDATE DJ SET SH=0.5"_s << QString() << u"表DJ的列SH"_s;
        QTest::newRow("a half as a disabled operator") << u"UPDATE CZY SET TY=0.5"_s << QString() << u"表CZY的列TY"_s;
        QTest::newRow("a fraction as a category") << u"UPDATE DJ SET DJLB=1.5"_s << QString() << u"表DJ的列DJLB"_s;
        QTest::newRow("a number beyond 32 bits") << u"UPDATE DJ SET DWID=4294967296"_s << QString() << u"表DJ的列DWID"_s;
        QTest::newRow("a text too long") << u"UPDATE CK SET CKMC=substr(hex(zeroblob(150)),1,300)"_s << QString()
                                         << u"表CK的列CKMC"_s;
        QTest::newRow("a blob as a name") << u"UPDATE CK SET CKMC=X'41'"_s << QString() << u"表CK的列CKMC"_s;
    }
    void valueOfAnotherKindIsRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, named);
        const test::Basics b = test::addBasics();
        const QString file = db.backupFile() + u"edited.bak"_s;
        backUpEdited(b, edit, file, text.isNull() ? Params{} : Params{text});
        // The live books differ from the edited backup and stay as they are.
        QVERIFY(ExecSQLText(u"DELETE FROM DJL"_s));
        QVERIFY(ExecSQLText(u"DELETE FROM DJ"_s));
        QVERIFY(ExecSQLText(u"UPDATE KC SET SL=5, JE=50"_s));
        QVERIFY(ExecSQLText(u"UPDATE CK SET CKMC='总仓', BZ=NULL"_s));
        const QStringList before = snapshot();
        QString detail;
        QCOMPARE(RestoreDatabaseFrom(file, &detail), RestoreResult::Invalid);
        QVERIFY2(detail.startsWith(named), qPrintable(detail));
        QCOMPARE(snapshot(), before);
        QCOMPARE(leftovers(), QStringList());
        // A stock-in of 1 adds to the 5 that are there.
        QVERIFY(test::addReceipt(b, 1) > 0);
        QCOMPARE(test::kc(b.wh, b.goods).sl, 6.0);
    }

    // A backup of an older version lacks what later versions add at start-up: it comes back,
    // and the start-up after the restore adds it as it does for any older database.
    void backupOfAnOlderVersionComesBack_data()
    {
        QTest::addColumn<QStringList>("older");
        // The previous version: no posting order, and the latest incoming date on each stock row.
        QStringList order{u"DROP INDEX IF EXISTS UX_DJ_SHXH"_s, u"DROP INDEX IF EXISTS IX_DJL_HPID_SHXH"_s,
                          u"ALTER TABLE DJ DROP COLUMN SHXH"_s,       u"ALTER TABLE DJ DROP COLUMN BBH"_s,
                          u"ALTER TABLE DJL DROP COLUMN SHXH"_s,      u"ALTER TABLE KC DROP COLUMN ZHXH"_s};
        if (test::TestDatabase::isPostgres())
            order << u"DROP SEQUENCE SHXH_SEQ"_s;
        QTest::newRow("before the posting order") << (order + QStringList{u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s});
        QTest::newRow("before the cost columns")
            << (order + QStringList{u"ALTER TABLE DJL DROP COLUMN CBCY"_s, u"ALTER TABLE KC DROP COLUMN ZJLID"_s});
        QTest::newRow("before the numbering counter") << QStringList{u"DROP TABLE BHJS"_s};
    }
    void backupOfAnOlderVersionComesBack()
    {
        QFETCH(QStringList, older);
        const test::Basics b = test::addBasics();
        QVERIFY(test::addReceipt(b, 4) > 0);
        QVERIFY(test::addSale(b, 1) > 0);
        for (const QString &sql : older)
            QVERIFY2(ExecSQLText(sql), qPrintable(sql));
        const QString file = db.backupFile() + u"older.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        // What opening that older database gives: the start-up puts back what it lacks.
        QVERIFY(OpenDatabase());
        const QStringList upgraded = snapshot();
        QVERIFY(!upgraded.first().startsWith(u"unreadable"_s));
        QVERIFY(test::addReceipt(b, 2) > 0);

        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        QCOMPARE(snapshot(), upgraded);
        QVERIFY(test::addReceipt(b, 2) > 0);
        QCOMPARE(test::kc(b.wh, b.goods).sl, 5.0);
    }

    // A database the previous version made still holds a column this version no longer uses
    // (KC.ZJRQ): a backup of this version comes back over it, and one of that database over a
    // database of this version.
    void backupOfThisVersionComesBackOverAnOlderDatabase()
    {
        const test::Basics b = test::addBasics();
        QVERIFY(test::addReceipt(b, 4) > 0);
        const QStringList atBackup = snapshot();
        const QString file = db.backupFile() + u"now.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        QVERIFY(ExecSQLText(u"ALTER TABLE KC ADD COLUMN ZJRQ DATE"_s));
        QVERIFY(test::addReceipt(b, 1) > 0);
        const QString older = db.backupFile() + u"older.bak"_s;
        QVERIFY(BackupDatabaseTo(older));
        const QStringList withRetired = snapshot();

        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        QCOMPARE(snapshot(), atBackup);
        QCOMPARE(RestoreDatabaseFrom(older), RestoreResult::Restored);
        QCOMPARE(snapshot(), withRetired);
        QVERIFY(test::addReceipt(b, 1) > 0);
        QCOMPARE(test::kc(b.wh, b.goods).sl, 6.0);
    }

    // Where a file comes from, as a restore tells it: the program's own backups carry a mark; a
    // database file copied while in write-ahead-log mode, an unmarked one, and a file that is no
    // database are told apart.
    void originOfAFile()
    {
        const QString folder = db.backupFile();
        QVERIFY(BackupDatabaseTo(folder + u"ours.bak"_s));
        QCOMPARE(InspectBackupFile(folder + u"ours.bak"_s).origin, BackupOrigin::Ours);
        QCOMPARE(InspectBackupFile(sqliteFile(folder + u"wal.bak"_s, true)).origin, BackupOrigin::WalCopy);
        QCOMPARE(InspectBackupFile(sqliteFile(folder + u"plain.bak"_s, false)).origin, BackupOrigin::Unmarked);
        touch(folder + u"text.bak"_s);
        QCOMPARE(InspectBackupFile(folder + u"text.bak"_s).origin, BackupOrigin::Unknown);
        QCOMPARE(InspectBackupFile(folder + u"missing.bak"_s).origin, BackupOrigin::Unknown);
        QVERIFY(InspectBackupFile(folder + u"ours.bak"_s).modified.secsTo(QDateTime::currentDateTime()) < 600);
    }

    // A copy of the live file taken while the program ran, without its log: what was still in
    // the log is missing from what it restores (which is why the window asks first).
    void copyOfTheLiveFileLacksItsLog()
    {
        if (pg())
            QSKIP("the server's files are not copied by hand");
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00002','东仓')"_s));
        const QString live = db.home() + u"Data/DB.db"_s;
        QVERIFY(QFileInfo::exists(live + u"-wal"_s));
        const QString copy = db.backupFile() + u"copied.bak"_s;
        QVERIFY(QFile::copy(live, copy));
        QCOMPARE(InspectBackupFile(copy).origin, BackupOrigin::WalCopy);
        QCOMPARE(RestoreDatabaseFrom(copy), RestoreResult::Restored);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK WHERE CKBH='00002'"_s), 0);
    }

    void secondBackupOfTheDayReplacesTheFirst()
    {
        const QString file = db.backupFile() + ManualBackupFile(DefaultBackupName());
        QVERIFY(BackupDatabaseTo(file));
        addSomeData();
        QVERIFY(BackupDatabaseTo(file));
        QCOMPARE(QDir(db.backupFile()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        QVERIFY(ExecSQLText(u"DELETE FROM CK WHERE ID>1"_s));
        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK"_s), 2);
    }

    void backupNameAlwaysGetsBak()
    {
        QCOMPARE(ManualBackupFile(u"/x/a"_s), u"/x/a.bak"_s);
        QCOMPARE(ManualBackupFile(u"/x/a.bak"_s), u"/x/a.bak.bak"_s);
        QVERIFY(DefaultBackupName().startsWith(u"DataBack"_s));
    }

    void backupToMissingFolderOrFolderFails()
    {
        QVERIFY(!BackupDatabaseTo(db.home() + u"nowhere/a.bak"_s));
        QVERIFY(!QDir(db.home() + u"nowhere"_s).exists());
        QDir().mkpath(db.backupFile() + u"a.bak"_s);
        QVERIFY(!BackupDatabaseTo(db.backupFile() + u"a.bak"_s));
        QCOMPARE(QDir(db.backupFile()).entryList(QDir::Files), QStringList());
    }

    // A file that is no whole backup of ours is refused, and the refusal says what is wrong with
    // it: SQLite would read the missing end of a backup cut short by a few bytes as zeros, and
    // flags and names would come back changed.
    void badBackupIsRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // what the refusal says, on either engine
        QTest::newRow("not a database") << u"text"_s << kBackupNoDatabase;
        // A dump is cut short as a dump, not as a count of pages.
        const bool pg = test::TestDatabase::isPostgres();
        const QString cutShort = pg ? kDumpCutShort : kBackupCutShort;
        QTest::newRow("cut in half") << u"cut:half"_s << cutShort;
        QTest::newRow("cut short by a byte") << u"cut:1"_s << cutShort;
        QTest::newRow("cut short by 16 bytes") << u"cut:16"_s << cutShort;
        QTest::newRow("cut short by a page") << u"cut:4096"_s << cutShort;
        if (pg)  // a SQLite file's bytes are its values: a changed one is a changed value
            QTest::newRow("bytes changed in the middle") << u"damaged"_s << kDumpDamaged;
        QTest::newRow("extra column") << u"column"_s << u"备份的表CK中有本程序没有的列DH"_s;
        QTest::newRow("renamed table") << u"table"_s << u"备份中有本程序没有的表SHFSX"_s;
        QTest::newRow("a table missing") << u"no table"_s << u"备份中缺少表SHFS"_s;
        QTest::newRow("another program's database") << u"foreign"_s << kBackupForeign;
        QTest::newRow("missing file") << u"missing"_s << kBackupUnreadable;
        QTest::newRow("empty file") << u"empty"_s << kBackupEmpty;
        // Objects a backup of ours never holds, and rows its keys refuse.
        QTest::newRow("a trigger that empties the stock") << u"trigger"_s << u"备份中有本程序不建立的对象："_s;
        QTest::newRow("a view") << u"view"_s << u"备份中有本程序不建立的对象：视图"_s;
        QTest::newRow("a table of its own") << u"own table"_s << u"备份中有本程序没有的表EXTRA"_s;
        QTest::newRow("two stock rows of one goods") << u"keys"_s << QString();
    }
    void badBackupIsRefusedAndNothingChanges()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = db.backupFile() + u"bad.bak"_s;
        if (kind == u"text"_s || kind == u"empty"_s) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == u"text"_s)
                f.write(QByteArray("这不是数据库\n").repeated(2000));
        } else if (kind.startsWith(u"cut:"_s)) {
            addSomeData();
            QVERIFY(BackupDatabaseTo(file));
            QFile f(file);
            const QString by = kind.mid(4);
            QVERIFY(f.resize(by == u"half"_s ? f.size() / 2 : f.size() - by.toInt()));
        } else if (kind == u"damaged"_s) {
            addSomeData();
            QVERIFY(BackupDatabaseTo(file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            for (qsizetype i = bytes.size() * 2 / 3; i < bytes.size() * 2 / 3 + 64; ++i)
                bytes[i] = char(~bytes[i]);
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
        } else if (kind == u"column"_s) {
            QVERIFY(ExecSQLText(u"ALTER TABLE CK ADD COLUMN DH VARCHAR(20)"_s));
            QVERIFY(BackupDatabaseTo(file));
            QVERIFY(ExecSQLText(u"ALTER TABLE CK DROP COLUMN DH"_s));
        } else if (kind == u"table"_s) {
            QVERIFY(ExecSQLText(u"ALTER TABLE SHFS RENAME TO SHFSX"_s));
            QVERIFY(BackupDatabaseTo(file));
            QVERIFY(ExecSQLText(u"ALTER TABLE SHFSX RENAME TO SHFS"_s));
        } else if (kind == u"no table"_s) {
            QVERIFY(ExecSQLText(u"DROP TABLE SHFS"_s));
            QVERIFY(BackupDatabaseTo(file));
            QVERIFY(ExecSQLText(TableStatement(*FindTable(u"SHFS"_s), CurrentEngine())));
        } else if (kind == u"foreign"_s) {
            foreignBackup(file);
        } else if (kind != u"missing"_s) {
            backUpWithObject(kind, file);
        }
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00009','箱')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,5,3,30)"_s));
        const QStringList before = snapshot(), keys = indexes();
        QCOMPARE(otherObjects(), QStringList());

        QString detail;
        QCOMPARE(RestoreDatabaseFrom(file, &detail), RestoreResult::Invalid);
        QVERIFY2(!detail.isEmpty() && detail.startsWith(reason), qPrintable(detail));
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(snapshot(), before);
        QCOMPARE(otherObjects(), QStringList());
        QCOMPARE(indexes(), keys);
        QCOMPARE(leftovers(), QStringList());
        // No trigger came in: a posting leaves the stock where it is.
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJLB,DJBH,ZDBH) VALUES (7,'QR_T','QR_T')"_s));
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM KC"_s).toInt(), 1);
    }

    // A backup of the other engine is refused saying so.
    void backupOfTheOtherEngineIsRefused()
    {
        const QString file = db.backupFile() + u"other.bak"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pg() ? QByteArray("SQLite format 3", 16) + QByteArray(4080, '\0') : QByteArray("PGDMP") + QByteArray(400, '\1'));
        f.close();
        QString detail;
        QCOMPARE(RestoreDatabaseFrom(file, &detail), RestoreResult::Invalid);
        QVERIFY2(detail.contains(pg() ? u"SQLite"_s : u"PostgreSQL"_s), qPrintable(detail));
    }

    // A backup that lost the unique keys the postings rely on, or carries an index of its own
    // under one of our names, comes back with the schema's keys and indexes, and postings work.
    void keysAndIndexesComeBackAsTheSchemaMakesThem()
    {
        const QStringList fresh = indexes();
        QVERIFY(fresh.size() > 10);
        addSomeData();
        QVERIFY(ExecSQLText(u"DROP INDEX UX_KC_CKID_HPID"_s));
        QVERIFY(ExecSQLText(u"DROP INDEX UX_WLDWZ_DWID"_s));
        QVERIFY(ExecSQLText(u"DROP INDEX UX_STSZ_SNAME"_s));
        QVERIFY(ExecSQLText(u"CREATE INDEX UX_STSZ_SNAME ON STSZ (SVALUE)"_s));
        QVERIFY(ExecSQLText(u"CREATE INDEX IX_MINE ON CK (CKMC)"_s));
        const QStringList atBackup = snapshot();
        const QString file = db.backupFile() + u"keys.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        QVERIFY(ExecSQLText(u"DELETE FROM CK WHERE ID>1"_s));

        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        QCOMPARE(snapshot(), atBackup);
        QCOMPARE(indexes(), fresh);
        // A stock posting's upsert finds its key.
        const QString post = u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,7,1,2) ON CONFLICT (CKID,HPID) "
                             "DO UPDATE SET SL=COALESCE(KC.SL,0)+1"_s;
        QVERIFY(ExecSQLText(post));
        QVERIFY(ExecSQLText(post));
        QCOMPARE(SqlScalar(u"SELECT SL FROM KC WHERE CKID=1 AND HPID=7"_s).toDouble(), 2.0);
        QCOMPARE(leftovers(), QStringList());
    }

    // Another workstation connected to the server keeps the database as it is: the restore waits
    // a bounded time for it to leave, then says so and changes nothing; once it left, it goes.
    void otherWorkstationKeepsTheDatabase_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("connected") << false;
        QTest::newRow("in the middle of a transaction") << true;
    }
    void otherWorkstationKeepsTheDatabase()
    {
        if (CurrentEngine() != Engine::Postgres)
            QSKIP("a SQLite file in use: fileInUseByAnotherProgramIsNotReplaced");
        QFETCH(bool, inTransaction);
        const QString file = db.backupFile() + u"a.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        addSomeData();
        const QStringList before = snapshot();
        SetRestoreWait(1000);
        {
            QSqlDatabase other = OpenExtraConnection(u"other"_s, CurrentConnection());
            QVERIFY(other.isOpen());
            QSqlQuery q(other);
            if (inTransaction) {
                QVERIFY(q.exec(u"BEGIN"_s));
                QVERIFY(q.exec(u"UPDATE CK SET CKMC=CKMC WHERE ID=1"_s));
            }
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::InUse);
            QVERIFY(clock.elapsed() < 15000);
            QVERIFY(DatabaseIsOpen());
            QCOMPARE(snapshot(), before);
            if (inTransaction)
                QVERIFY2(q.exec(u"COMMIT"_s), qPrintable(q.lastError().text()));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other"_s);
        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Restored);
        SetRestoreWait(10000);
        QVERIFY(snapshot() != before);
        QCOMPARE(leftovers(), QStringList());
    }

    // A login that may read and write the tables but does not own them cannot rebuild them: the
    // restore says so in one line naming the login and a table, and nothing changes.
    void loginNotOwningTheTablesIsNamed()
    {
        if (CurrentEngine() != Engine::Postgres)
            QSKIP("rights of a login on the server");
        const QString file = db.backupFile() + u"owner.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        addSomeData();
        const QStringList before = snapshot();
        const QString role = u"kalmor_keeper%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(test::TestDatabase::pgAdmin(u"DROP ROLE IF EXISTS %1"_s.arg(role)));
        QVERIFY(test::TestDatabase::pgAdmin(u"CREATE ROLE %1 LOGIN"_s.arg(role)));
        for (const QString &sql : {u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1"_s,
                                   u"GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1"_s})
            QVERIFY(ExecSQLText(sql.arg(role)));
        const ConnectionSettings owner = CurrentConnection();
        ConnectionSettings keeper = owner;
        keeper.user = role;
        QVERIFY(OpenDatabase(keeper));
        QString detail;
        SetRestoreWait(2000);
        const RestoreResult r = RestoreDatabaseFrom(file, &detail);
        SetRestoreWait(10000);
        QCOMPARE(r, RestoreResult::InstallFailed);
        QVERIFY2(detail.startsWith(u"数据库登录%1不是表"_s.arg(role)) && detail.endsWith(u"请用拥有这些表的登录运行本程序。"_s) &&
                     !detail.contains(u'\n'),
                 qPrintable(detail));
        QVERIFY(OpenDatabase(owner));
        QCOMPARE(snapshot(), before);
        QVERIFY(ExecSQLText(u"DROP OWNED BY %1"_s.arg(role)));
        QVERIFY(test::TestDatabase::pgAdmin(u"DROP ROLE %1"_s.arg(role)));
        QCOMPARE(leftovers(), QStringList());
    }

    // Temporary files of backups and restores that were killed halfway go at the next one; a
    // file still being written (recent) and files that are not ours stay.
    void staleTemporariesGo()
    {
        const QString folder = db.backupFile();
        for (const QString &f : {u"old.bak.tmp"_s, u"old.bak.tmp-journal"_s, u"notes.tmp"_s, u"old.bak"_s})
            touch(folder + f), makeOld(folder + f);
        touch(folder + u"running.bak.tmp"_s);
        QVERIFY(BackupDatabaseTo(folder + u"new.bak"_s));
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{u"new.bak"_s, u"notes.tmp"_s, u"old.bak"_s, u"running.bak.tmp"_s}));

        const QString data = QFileInfo(RestoreTempFile()).absolutePath() + u"/"_s;
        const QStringList restoreLeft{u"LSDB2001-02-03.db"_s, u"LSDB2001-02-03-new.db-journal"_s, u"LSDB2001-02-03.dump"_s};
        for (const QString &f : restoreLeft)
            touch(data + f), makeOld(data + f);
        touch(data + u"mine.txt"_s), makeOld(data + u"mine.txt"_s);
        QCOMPARE(RestoreDatabaseFrom(folder + u"new.bak"_s), RestoreResult::Restored);
        for (const QString &f : restoreLeft)
            QVERIFY2(!QFileInfo::exists(data + f), qPrintable(f));
        QVERIFY(QFileInfo::exists(data + u"mine.txt"_s));
        QFile::remove(data + u"mine.txt"_s);
    }

    void fileInUseByAnotherProgramIsNotReplaced()
    {
        if (CurrentEngine() == Engine::Postgres)
            QSKIP("the server replaces its own files");
        const QString file = db.backupFile() + u"a.bak"_s;
        QVERIFY(BackupDatabaseTo(file));
        addSomeData();
        const QStringList before = snapshot();
        {
            ConnectionSettings other;
            other.sqlitePath = db.home() + u"Data/DB.db"_s;
            QSqlDatabase o = OpenExtraConnection(u"other"_s, other);
            QSqlQuery q(o);
            QVERIFY(q.exec(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00008','桶')"_s));
            QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::InUse);
            // A compaction rewrites the file in place, through SQLite's own locks: the other
            // program's row stays, and so does what it reads.
            QCOMPARE(CompactDatabase(), CompactResult::Compacted);
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM DW WHERE DWBH='00008'"_s) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            q.finish();
            o.close();
        }
        QSqlDatabase::removeDatabase(u"other"_s);
        QCOMPARE(snapshot().size(), before.size() + 1);
        QCOMPARE(leftovers(), QStringList());
    }

    void compactionKeepsEveryRow()
    {
        addSomeData();
        for (int i = 0; i < 200; ++i)
            QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES (?,?)"_s, {QString::number(i), u"单位"_s}));
        QVERIFY(ExecSQLText(u"DELETE FROM DW WHERE ID>50"_s));
        if (!pg()) {
            // Pages left free by rows that went: the compaction gives them back.
            QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                "WHERE i<3000) SELECT 'x' || i, printf('%0120d', i) FROM n"_s));
            QVERIFY(ExecSQLText(u"DELETE FROM DW WHERE DWBH LIKE 'x%'"_s));
            QVERIFY(SqlScalar(u"PRAGMA freelist_count"_s).toInt() > 0);
        }
        const QStringList before = snapshot();
        const auto pages = [] { return SqlScalar(u"PRAGMA page_count"_s).toInt(); };
        const int pagesBefore = pg() ? 0 : pages();
        QCOMPARE(CompactDatabase(), CompactResult::Compacted);
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(snapshot(), before);
        QCOMPARE(leftovers(), QStringList());
        if (!pg()) {
            QVERIFY2(pages() < pagesBefore, qPrintable(u"%1 -> %2 pages"_s.arg(pagesBefore).arg(pages())));
            QCOMPARE(SqlScalar(u"PRAGMA freelist_count"_s).toInt(), 0);
            QCOMPARE(SqlScalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        }
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
