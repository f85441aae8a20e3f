// Backups and restores while other workstations work: worker processes on one database. A
// backup taken while others post holds one consistent moment of the books and comes back row
// for row; a restore on PostgreSQL keeps out every workstation from the moment it finds itself
// alone until its load is committed, so nothing a workstation was told it saved is ever lost.
#include "AcctFixture.h"
#include "DbSnapshot.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/PgTools.h"
#include "core/db/Restore.h"
#include "core/db/WorkstationLock.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWorkers = 3;

qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

void waitSaying(int limit);

// An audited receipt of one unit of the goods, numbered as a window numbers it.
StoreResult receiveOne(const QStringList &a, int from)
{
    Document d = receiptOf(receiptBasics(a, from), 1);
    d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
    d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, u"JH"_s);
    StoreResult r = DocumentStore::save(d, true);
    if (r.ok())
        r.notices = QStringList{d.header.ZDBH};
    return r;
}

void registerActions()
{
    // receipts: goods, warehouse, unit, supplier, count: that many receipts one after the other
    RegisterRaceAction(u"receipts"_s, [](const QStringList &a) {
        return [a] {
            for (int i = 0; i < arg(a, 4); ++i) {
                const StoreResult r = receiveOne(a, 0);
                if (!r.ok())
                    return StoreOutcome(r);
            }
            return u"done"_s;
        };
    });
    // start: delay, join wait, time kept open (ms), goods, warehouse, unit, supplier: the
    // program starts after the delay (opens the database), saves one receipt and goes on running
    // a while. "saved:<ZDBH>", or why not; a wait for another's restore or compaction is shown
    // as the program shows it.
    RegisterRaceAction(u"start"_s, [](const QStringList &a) {
        return [a] {
            QThread::msleep(ulong(arg(a, 0)));
            waitSaying(int(arg(a, 1)));
            if (!OpenDatabase())
                return DatabaseOpenRefusal().startsWith(u"另一个工作站正在"_s) ? u"told to wait"_s : u"failed to open"_s;
            const StoreResult r = receiveOne(a, 3);
            QThread::msleep(ulong(arg(a, 2)));
            CloseDatabase();
            return r.ok() ? u"saved:"_s + r.notices.value(0) : StoreOutcome(r);
        };
    });
    // savers: count, goods, warehouse, unit, supplier: that many times the program starts,
    // saves one receipt and ends, a moment apart. "saved:<ZDBH>,<ZDBH>…", or where it failed.
    RegisterRaceAction(u"savers"_s, [](const QStringList &a) {
        return [a] {
            waitSaying(30000);
            QStringList saved;
            for (int i = 0; i < arg(a, 0); ++i) {
                if (!OpenDatabase())
                    return u"failed to open after %1: %2"_s.arg(saved.join(u','), DatabaseOpenRefusal());
                const StoreResult r = receiveOne(a, 1);
                CloseDatabase();
                if (!r.ok())
                    return u"failed after %1: %2"_s.arg(saved.join(u','), StoreOutcome(r));
                saved << r.notices.value(0);
                QThread::msleep(ulong(QRandomGenerator::global()->bounded(20, 80)));
            }
            return u"saved:"_s + saved.join(u',');
        };
    });
    // restore: backup file. A workstation starts and restores.
    RegisterRaceAction(u"restore"_s, [](const QStringList &a) {
        return [a] {
            if (!OpenDatabase())
                return u"failed to open"_s;
            return u"result %1"_s.arg(int(RestoreDatabaseFrom(a.value(0))));
        };
    });
}

// The waits of a worker: each said once, as the program's notice says it, and given up after
// `limit` ms.
void waitSaying(int limit)
{
    SetWaitHook([limit, said = false](OtherWork w, qint64 waited) mutable {
        if (waited < 0) {
            said = false;
            return true;
        }
        if (!said)
            ShowCoreMessage(WaitingText(w));
        said = true;
        return waited < limit;
    });
}

// Whether the SQLite file (or the server's database) reads back whole.
QString integrity()
{
    if (CurrentEngine() == Engine::Postgres)
        return u"ok"_s;
    return SqlScalar(u"PRAGMA integrity_check"_s).toString();
}

}  // namespace

class TestRestoreRaces : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Basics b;

    // The rows of a backup file read apart from the program's restore: the SQLite file opened as
    // it is, a dump loaded by pg_restore into a database of its own.
    QStringList rowsOfBackup(const QString &file)
    {
        QStringList rows;
        const QString name = u"kalmor_bak%1"_s.arg(QCoreApplication::applicationPid());
        ConnectionSettings cs;
        if (TestDatabase::isPostgres()) {
            if (!TestDatabase::createPgDatabase(name))
                return {u"no database for the backup"_s};
            cs = TestDatabase::pgSettings(name);
            const ToolRun r = RunPgTool(u"pg_restore"_s,
                                        PgConnectionArgs(cs) + QStringList{u"--no-owner"_s, u"--dbname="_s + name, file}, cs);
            if (!r.ok)
                rows << u"pg_restore failed: "_s + r.errors;
        } else {
            cs.sqlitePath = file;
        }
        {
            QSqlDatabase side = OpenExtraConnection(u"backup_rows"_s, cs);
            rows << DatabaseSnapshot(side);
            side.close();
        }
        QSqlDatabase::removeDatabase(u"backup_rows"_s);
        if (TestDatabase::isPostgres())
            TestDatabase::dropPgDatabase(name);
        return rows;
    }

    // Books of one receipt of two units backed up to file, the workstations away, and the
    // restore's wait for other clients set.
    void booksToRestore(const QString &file, int restoreWait)
    {
        QVERIFY(addReceipt(b, 2) > 0);
        QVERIFY(BackupDatabaseTo(file));
        workers.close();
        SetRestoreWait(restoreWait);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
        QVERIFY(workers.start(kWorkers));
    }
    void init()
    {
        QVERIFY(db.create());
        b = addBasics();
        QVERIFY(workers.open(db.home()));
    }
    void cleanup()
    {
        workers.close();
        SetRestoreWait(10000);
        db.drop();
    }

    // A backup taken while three workstations post receipts holds one moment of the books: the
    // restore brings back exactly the rows the file holds, every table, and the stock is the sum
    // of the receipts it holds.
    void backupWhileOthersPost()
    {
        QList<QStringList> commands;
        for (int i = 0; i < kWorkers; ++i) {
            QVERIFY(workers.arm(i, QStringList{u"receipts"_s} + receiptArgs(b) + QStringList{u"12"_s}));
        }
        for (int i = 0; i < kWorkers; ++i)
            workers.go(i);
        // Once the postings are under way.
        QElapsedTimer clock;
        clock.start();
        while (SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s).toInt() < 6 && clock.elapsed() < 60000)
            QThread::msleep(20);
        const QString file = db.backupFile(u"busy.bak"_s);
        QVERIFY(BackupDatabaseTo(file));
        QList<RaceResult> results;
        for (int i = 0; i < kWorkers; ++i)
            results << workers.result(i);
        QVERIFY2(FailureShown(results).isEmpty(), qPrintable(FailureShown(results)));
        QCOMPARE(DoneCount(results), kWorkers);
        workers.close();

        const QStringList held = rowsOfBackup(file);
        QVERIFY(!held.isEmpty() && !held.first().startsWith(u"pg_restore failed"_s));
        QString detail;
        QVERIFY2(RestoreDatabaseFrom(file, &detail) == RestoreResult::Restored, qPrintable(detail));
        const QStringList restored = DatabaseSnapshot();
        QCOMPARE(restored.size(), held.size());
        for (int i = 0; i < restored.size(); ++i)
            QCOMPARE(restored.at(i), held.at(i));
        const int receipts = SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s).toInt();
        QVERIFY(receipts >= 6 && receipts <= 3 * 12);
        QCOMPARE(kc(b.wh, b.goods).sl, double(receipts));
        // Numbering goes on after what the backup held.
        QVERIFY(addReceipt(b, 1) > 0);
        QCOMPARE(SqlScalar(u"SELECT COUNT(DISTINCT DJBH) FROM DJ WHERE DJLB=2"_s).toInt(), receipts + 1);
    }

    // A workstation still running keeps the books from being replaced under it.
    void runningWorkstationKeepsTheDatabase()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite: a file still open is refused (tst_backup fileInUseByAnotherProgramIsNotReplaced)");
        const QString file = db.backupFile(u"a.bak"_s);
        QVERIFY(BackupDatabaseTo(file));
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00009','东仓')"_s));
        SetRestoreWait(800);
        QCOMPARE(RestoreDatabaseFrom(file), RestoreResult::InUse);
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM CK WHERE CKBH='00009'"_s), 1);
    }

    // Several workstations starting at the very instant the user confirms a restore, in rounds:
    // each either got in first, which keeps the restore out, or waits for it and saves on the
    // restored books. Whatever a workstation was told it saved is there after every round.
    void workstationsStartingWithTheRestoreLoseNothing()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("PostgreSQL: on SQLite workstationStartingDuringTheWork");
        const QString file = db.backupFile(u"instant.bak"_s);
        // Were the restore to wait for a workstation that got in, it would have left by then.
        booksToRestore(file, 3000);
        int restored = 0;
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < kWorkers; ++i)
                QVERIFY(workers.arm(i, QStringList{u"start"_s, u"0"_s, u"10000"_s, u"200"_s} + receiptArgs(b)));
            for (int i = 0; i < kWorkers; ++i)
                workers.go(i);
            const RestoreResult r = RestoreDatabaseFrom(file);
            QVERIFY2(r == RestoreResult::Restored || r == RestoreResult::InUse, qPrintable(QString::number(int(r))));
            restored += r == RestoreResult::Restored;
            for (int i = 0; i < kWorkers; ++i) {
                const RaceResult started = workers.result(i);
                QVERIFY2(started.outcome.startsWith(u"saved:"_s), qPrintable(started.outcome));
                QVERIFY2(GetSQLRecordCount(u"SELECT * FROM DJ WHERE ZDBH=? AND DJLB=2"_s, {started.outcome.mid(6)}) == 1,
                         qPrintable(u"round %1: %2 lost (restore %3)"_s.arg(round).arg(started.outcome).arg(int(r))));
            }
            QCOMPARE(kc(b.wh, b.goods).sl, 2.0 + SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s).toInt() - 1);
        }
        qInfo() << "rounds restored:" << restored;
    }

    // SQLite: a workstation starting at any moment of a restore or a compaction: before it
    // (it gets in first and keeps the restore out, or the compaction waits for nothing), while
    // the new file is built, at the last moment before it is renamed over the live one, while
    // the file is rewritten in place and while the log is folded back. From the moment the file
    // is the restore's or the compaction's alone the workstation waits, saying so, and then
    // saves on the file that is there then. Every receipt it was told it saved is there, and
    // the file reads back whole.
    void workstationStartingDuringTheWork_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("at");  // the statement the work is held at; empty: starts at once
        QTest::newRow("restore, starting at once") << u"restore"_s << QString();
        QTest::newRow("restore, while the new file is built") << u"restore"_s << u"ATTACH"_s;
        QTest::newRow("restore, before the rename") << u"restore"_s << kBeforeRename;
        QTest::newRow("compaction, starting at once") << u"compaction"_s << QString();
        QTest::newRow("compaction, while the file is rewritten") << u"compaction"_s << u"VACUUM"_s;
        QTest::newRow("compaction, while the log is folded back") << u"compaction"_s << u"wal_checkpoint(TRUNCATE)"_s;
    }
    void workstationStartingDuringTheWork()
    {
        if (TestDatabase::isPostgres())
            QSKIP("SQLite: on PostgreSQL startingWorkstationWaitsForTheRestore");
        QFETCH(QString, work);
        QFETCH(QString, at);
        const QString file = db.backupFile(u"held.bak"_s);
        booksToRestore(file, 10000);
        QVERIFY(workers.arm(0, QStringList{u"start"_s, u"0"_s, u"20000"_s, u"100"_s} + receiptArgs(b)));
        bool started = at.isEmpty();
        if (started) {
            workers.go(0);
        } else {
            // The moment widened: the workstation starts and is given time to run into it.
            SetFailureInjector([&](const QString &sql) {
                if (!started && sql.contains(at)) {
                    started = true;
                    workers.go(0);
                    QThread::msleep(700);
                }
                return false;
            });
        }
        const int done = work == u"restore"_s ? int(RestoreDatabaseFrom(file)) : int(CompactDatabase());
        SetFailureInjector({});
        const RaceResult saved = workers.result(0);
        QVERIFY(started);
        qInfo().noquote() << work << "ended" << done << "workstation" << saved.outcome << saved.messages;
        QVERIFY2(saved.outcome.startsWith(u"saved:"_s), qPrintable(saved.outcome));
        if (!at.isEmpty()) {
            QCOMPARE(done, work == u"restore"_s ? int(RestoreResult::Restored) : int(CompactResult::Compacted));
            QVERIFY2(saved.messages.contains(WaitingText(work == u"restore"_s ? OtherWork::Restore : OtherWork::Compaction)),
                     qPrintable(saved.messages.join(u'|')));
        }
        QVERIFY(DatabaseIsOpen());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DJ WHERE ZDBH=? AND DJLB=2"_s, {saved.outcome.mid(6)}), 1);
        QCOMPARE(integrity(), u"ok"_s);
        QCOMPARE(kc(b.wh, b.goods).sl, 2.0 + SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s).toInt() - 1);
    }

    // SQLite: programs that start, save one receipt and end, again and again, beside compactions
    // back to back: a compaction goes while none is connected and is refused while one is; one
    // starting while it runs waits for it. Every receipt told saved is there, the file whole.
    void shortLivedSaversBesideCompactions()
    {
        if (TestDatabase::isPostgres())
            QSKIP("SQLite: a compaction on PostgreSQL is the server's VACUUM");
        constexpr int kSavers = 2, kSaves = 12;
        workers.close();
        for (int i = 0; i < kSavers; ++i)
            QVERIFY(workers.arm(i, QStringList{u"savers"_s, QString::number(kSaves)} + receiptArgs(b)));
        for (int i = 0; i < kSavers; ++i)
            workers.go(i);
        int compacted = 0, refused = 0;
        QElapsedTimer clock;
        clock.start();
        const auto savingDone = [&] {
            for (int i = 0; i < kSavers; ++i)
                if (!workers.done(i))
                    return false;
            return true;
        };
        while (!savingDone() && clock.elapsed() < 120000) {
            const CompactResult r = CompactDatabase();
            QVERIFY2(r == CompactResult::Compacted || r == CompactResult::InUse, qPrintable(QString::number(int(r))));
            (r == CompactResult::Compacted ? compacted : refused) += 1;
            QThread::msleep(ulong(QRandomGenerator::global()->bounded(0, 15)));
        }
        QStringList saved;
        for (int i = 0; i < kSavers; ++i) {
            const RaceResult r = workers.result(i);
            QVERIFY2(r.outcome.startsWith(u"saved:"_s), qPrintable(r.outcome));
            saved << r.outcome.mid(6).split(u',');
        }
        qInfo() << "compactions:" << compacted << "refused:" << refused;
        QVERIFY(compacted > 0);
        QCOMPARE(saved.size(), kSavers * kSaves);
        for (const QString &zdbh : std::as_const(saved))
            QVERIFY2(GetSQLRecordCount(u"SELECT * FROM DJ WHERE ZDBH=? AND DJLB=2"_s, {zdbh}) == 1, qPrintable(zdbh + u" lost"_s));
        QCOMPARE(integrity(), u"ok"_s);
        QCOMPARE(kc(b.wh, b.goods).sl, double(kSavers * kSaves));
    }

    // SQLite: a restore killed at its last moment (kill -9, a power cut) before the rename: the
    // live file is as it was, the claim went with the process (the next start does not wait),
    // and that start removes what the restore left beside the file.
    void restoreKilledMidwayLeavesNothing()
    {
        if (TestDatabase::isPostgres())
            QSKIP("SQLite: on PostgreSQL the load is one transaction the server rolls back");
        const QString file = db.backupFile(u"killed.bak"_s);
        booksToRestore(file, 10000);
        QVERIFY(addReceipt(b, 3) > 0);
        const QStringList before = DatabaseSnapshot();
        CloseDatabase();  // the restoring workstation alone on the database
        workers.holdAt(0, kBeforeRename);
        QVERIFY(workers.arm(0, QStringList{u"restore"_s, file}));
        workers.go(0);
        QVERIFY(workers.waitHeld(0));
        const QString data = db.home() + u"Data/"_s;
        QVERIFY(!QDir(data).entryList({u"LSDB*"_s}, QDir::Files).isEmpty());
        QVERIFY(workers.restart(0));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(OpenDatabase());
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(DatabaseSnapshot(), before);
        QCOMPARE(integrity(), u"ok"_s);
        const QStringList left = QDir(data).entryList({u"LSDB*"_s}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    // What restores killed midway left in Data/ goes at the next start however recent it is,
    // beside the SQLite file or a server's dump; what is not a restore's stays.
    void leftoversOfAKilledRestoreGoAtTheNextStart()
    {
        const QString data = db.home() + u"Data/"_s;
        const QString day = u"LSDB"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        const QStringList left{day + u".db"_s, day + u"-new.db"_s, day + u"-new.db-wal"_s, day + u".dump"_s, u"Temp.db"_s};
        for (const QString &f : left + QStringList{u"notes.txt"_s}) {
            QFile file(data + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        CloseDatabase();
        QVERIFY(OpenDatabase());
        for (const QString &f : left)
            QVERIFY2(!QFileInfo::exists(data + f), qPrintable(f));
        QVERIFY(QFileInfo::exists(data + u"notes.txt"_s));
    }

    // A restore and a workstation starting while it runs, in rounds: from at once to 2.7 s
    // later, or exactly while the restore holds the database (the moment it has found itself
    // alone). The workstation either got in first and keeps the restore out, or waits for the
    // restore and saves on the restored books, or is told to wait. A receipt it was told it
    // saved is there at the end of every round, and the restore never fails otherwise.
    void startingWorkstationWaitsForTheRestore_data()
    {
        QTest::addColumn<int>("delay");  // -1: while the restore holds the database
        QTest::addColumn<int>("joinWait");
        QTest::addColumn<QString>("expected");  // what the workstation must get, empty: any
        for (const int delay : {0, 300, 800, 1300, 2000, 2700})
            QTest::addRow("starts %d ms later", delay) << delay << 10000 << QString();
        QTest::newRow("starts while the restore holds the database") << -1 << 10000 << u"saved"_s;
        QTest::newRow("starts then and waits too short") << -1 << 200 << u"told to wait"_s;
    }
    void startingWorkstationWaitsForTheRestore()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("PostgreSQL: on SQLite workstationStartingDuringTheWork");
        QFETCH(int, delay);
        QFETCH(int, joinWait);
        QFETCH(QString, expected);
        // Some books to restore, and the workstations away (the one that starts does so below).
        const QString file = db.backupFile(u"round.bak"_s);
        booksToRestore(file, 1500);
        QVERIFY(workers.arm(0, QStringList{u"start"_s, QString::number(qMax(delay, 0)), QString::number(joinWait), u"2500"_s}
                                   + receiptArgs(b)));
        if (delay >= 0) {
            workers.go(0);
        } else {
            // The restore asks who else is connected once the database is its own: the
            // workstation starts then, and is given time to run into the restore.
            bool started = false;
            SetFailureInjector([&](const QString &sql) {
                if (!started && sql.contains(u"pg_stat_activity"_s)) {
                    started = true;
                    workers.go(0);
                    QThread::msleep(700);
                }
                return false;
            });
        }
        const RestoreResult restored = RestoreDatabaseFrom(file);
        SetFailureInjector({});
        const RaceResult started = workers.result(0);
        qInfo().noquote() << "restore:" << int(restored) << "workstation:" << started.outcome.left(12);
        QVERIFY2(restored == RestoreResult::Restored || restored == RestoreResult::InUse, qPrintable(QString::number(int(restored))));
        QVERIFY2(started.outcome.startsWith(u"saved:"_s) || started.outcome == u"told to wait"_s, qPrintable(started.outcome));
        if (!expected.isEmpty()) {
            QCOMPARE(restored, RestoreResult::Restored);
            QVERIFY2(started.outcome.startsWith(expected), qPrintable(started.outcome));
            // It said what it waited for.
            QVERIFY2(started.messages.contains(WaitingText(OtherWork::Restore)), qPrintable(started.messages.join(u'|')));
        }
        if (started.outcome.startsWith(u"saved:"_s)) {
            const QString zdbh = started.outcome.mid(6);
            QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DJ WHERE ZDBH=? AND DJLB=2"_s, {zdbh}), 1);
        }
        // The stock is what the receipts that are there brought in.
        QCOMPARE(kc(b.wh, b.goods).sl, 2.0 + SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE DJLB=2"_s).toInt() - 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestRestoreRaces tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_restoreraces.moc"
