// Backup, restore and compaction of the live database, on the engine of the run.
#include "DbSnapshot.h"
#include "TestDb.h"

#include "core/AppPath.h"
#include "core/Backup.h"
#include "core/Database.h"
#include "core/Restore.h"
#include "core/Sql.h"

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

    QString backupFolder() const
    {
        QDir().mkpath(db.home() + u"BackUp"_s);
        return db.home() + u"BackUp/"_s;
    }

    // Data/ holds nothing but the live database (and its log) after any restore or compaction.
    QStringList leftovers() const
    {
        QStringList files = QDir(db.home() + u"Data"_s).entryList(QDir::Files);
        files.removeAll(u"DB.db"_s);
        files.removeAll(u"DB.db-wal"_s);
        files.removeAll(u"DB.db-shm"_s);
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

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init() { QVERIFY(db.create()); }
    void cleanup() { db.drop(); }

    void backupThenRestoreGivesBackTheBackedUpData()
    {
        addSomeData();
        const QStringList atBackup = snapshot();
        const QString file = backupFolder() + ManualBackupFile(DefaultBackupName());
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

    void secondBackupOfTheDayReplacesTheFirst()
    {
        const QString file = backupFolder() + ManualBackupFile(DefaultBackupName());
        QVERIFY(BackupDatabaseTo(file));
        addSomeData();
        QVERIFY(BackupDatabaseTo(file));
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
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
        QDir().mkpath(backupFolder() + u"a.bak"_s);
        QVERIFY(!BackupDatabaseTo(backupFolder() + u"a.bak"_s));
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files), QStringList());
    }

    void badBackupIsRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << u"text"_s;
        QTest::newRow("truncated") << u"truncated"_s;
        QTest::newRow("extra column") << u"column"_s;
        QTest::newRow("renamed table") << u"table"_s;
        QTest::newRow("missing file") << u"missing"_s;
        QTest::newRow("empty file") << u"empty"_s;
        // Objects a backup of ours never holds, and rows its keys refuse.
        QTest::newRow("a trigger that empties the stock") << u"trigger"_s;
        QTest::newRow("a view") << u"view"_s;
        QTest::newRow("a table of its own") << u"own table"_s;
        QTest::newRow("two stock rows of one goods") << u"keys"_s;
    }
    void badBackupIsRefusedAndNothingChanges()
    {
        QFETCH(QString, kind);
        const QString file = backupFolder() + u"bad.bak"_s;
        if (kind == u"text"_s || kind == u"empty"_s) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == u"text"_s)
                f.write(QByteArray("这不是数据库\n").repeated(2000));
        } else if (kind == u"truncated"_s) {
            addSomeData();
            QVERIFY(BackupDatabaseTo(file));
            QFile f(file);
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == u"column"_s) {
            QVERIFY(ExecSQLText(u"ALTER TABLE CK ADD COLUMN DH VARCHAR(20)"_s));
            QVERIFY(BackupDatabaseTo(file));
            QVERIFY(ExecSQLText(u"ALTER TABLE CK DROP COLUMN DH"_s));
        } else if (kind == u"table"_s) {
            QVERIFY(ExecSQLText(u"ALTER TABLE SHFS RENAME TO SHFSX"_s));
            QVERIFY(BackupDatabaseTo(file));
            QVERIFY(ExecSQLText(u"ALTER TABLE SHFSX RENAME TO SHFS"_s));
        } else if (kind != u"missing"_s) {
            backUpWithObject(kind, file);
        }
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00009','箱')"_s));
        QVERIFY(ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE) VALUES (1,5,3,30)"_s));
        const QStringList before = snapshot(), keys = indexes();
        QCOMPARE(otherObjects(), QStringList());

        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Invalid);
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(snapshot(), before);
        QCOMPARE(otherObjects(), QStringList());
        QCOMPARE(indexes(), keys);
        QCOMPARE(leftovers(), QStringList());
        // No trigger came in: a posting leaves the stock where it is.
        QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJLB,DJBH,ZDBH) VALUES (7,'QR_T','QR_T')"_s));
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM KC"_s).toInt(), 1);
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
        const QString file = backupFolder() + u"keys.bak"_s;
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
        const QString file = backupFolder() + u"a.bak"_s;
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

    // Temporary files of backups and restores that were killed halfway go at the next one; a
    // file still being written (recent) and files that are not ours stay.
    void staleTemporariesGo()
    {
        const QString folder = backupFolder();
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
        const QString file = backupFolder() + u"a.bak"_s;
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
            QCOMPARE(CompactDatabase(), false);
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
        const QStringList before = snapshot();
        QVERIFY(CompactDatabase());
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(snapshot(), before);
        QCOMPARE(leftovers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
