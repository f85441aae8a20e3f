// Backup, restore and compaction of the live database, on the engine of the run.
#include "DbSnapshot.h"
#include "TestDb.h"

#include "core/AppPath.h"
#include "core/Backup.h"
#include "core/Database.h"
#include "core/Restore.h"
#include "core/Sql.h"

#include <QDir>
#include <QFile>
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
        }
        QVERIFY(ExecSQLText(u"INSERT INTO DW (DWBH,DWMC) VALUES ('00009','箱')"_s));
        const QStringList before = snapshot();

        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::Invalid);
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(snapshot(), before);
        QCOMPARE(leftovers(), QStringList());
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
            QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::InstallFailed);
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
