// A full disk under the database. SQLite: a worker process that may write files only up to a
// size (RLIMIT_FSIZE) saves a document too large for it and restores a backup; on either engine
// it writes a backup too large for it. PostgreSQL: a
// server of the test's own whose data lies on a small tmpfs, filled up (where this machine lets
// the test mount one). Every time the user is told the disk is full or the database could not be
// written, never that the input is wrong or the backup bad, and nothing is lost.
#include "AcctFixture.h"
#include "admin/uBackUp.h"
#include "DbSnapshot.h"
#include "RaceHarness.h"
#include "TestDb.h"

#include "core/books/BooksAfresh.h"
#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/Restore.h"
#include "core/db/RecordResult.h"
#include "core/access/Rights.h"
#include "core/exchange/MasterExchange.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

qint64 arg(const QStringList &a, int i) { return a.value(i).toLongLong(); }

// A loopback port nothing holds now, as the kernel hands one out. A port made from the process ID
// can be one the suites' hundreds of connections beside it hold as their own end.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// From here on this process writes no file beyond `bytes`: a write past it fails (EFBIG) as a
// full disk fails it, instead of ending the process.
void limitFileSize(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &r);
}

// A receipt of `lines` lines of the goods, one each at 10, 11, 12 …
Document bigReceipt(const Basics &b, int lines)
{
    Document d = receiptOf(b, 1);
    for (int i = 1; i < lines; ++i)
        d.lines << goodsLine(2, b.goods, b.wh, 1, 10 + i, b.unit);
    return d;
}

void registerActions()
{
    // save: file limit, goods, warehouse, unit, supplier, lines: the outcome and what the
    // window would show ("failed|<messages>")
    RegisterRaceAction(u"save"_s, [](const QStringList &a) {
        return [a] {
            Document d = bigReceipt(receiptBasics(a, 1), int(arg(a, 5)));
            limitFileSize(arg(a, 0));
            ui::MessageRecorder shown;  // the window's messages, and the statements' through it
            const StoreResult r = DocumentStore::save(d, true);
            // What the document window says of a save that failed without a refusal of its own.
            if (r.status == StoreResult::Failed && !r.refusal.refused())
                ui::ShowMessage(kDuplicateOrInvalid);
            return QStringList{StoreOutcome(r)}.join(QString()) + u"|"_s + shown.texts().join(u"|"_s);
        };
    });
    // import: file limit, employees: the outcome and what the window would show
    // ("ok <n>|<message>|<messages shown on the way>")
    RegisterRaceAction(u"import"_s, [](const QStringList &a) {
        return [a] {
            ExchangeRows rows;
            for (int i = 0; i < int(arg(a, 1)); ++i) {
                ExchangeRow r(ExchangeSheetOf(ExchangeEntity::ZY).columns.size());
                r[0] = u"E%1"_s.arg(i, 5, 10, QChar(u'0'));
                r[1] = u"职员"_s.repeated(60) + QString::number(i);
                rows << r;
            }
            CurCZYID = 1;
            limitFileSize(arg(a, 0));
            ui::MessageRecorder shown;
            const ExchangeImport r = ImportExchangeRows(ExchangeEntity::ZY, rows);
            return u"ok %1|"_s.arg(r.ok ? r.imported : -1) + r.message + u"|"_s + shown.texts().join(u"|"_s);
        };
    });
    // exit: goods, warehouse, unit, supplier, lines: a large receipt saved, then the disk full
    // (no file may grow) as the program ends. "saved:<ZDBH>|whole" or "saved:<ZDBH>|not whole".
    RegisterRaceAction(u"exit"_s, [](const QStringList &a) {
        return [a] {
            limitFileSize(qint64(RLIM_INFINITY));  // room again after the worker's earlier tests
            Document d = bigReceipt(receiptBasics(a, 0), int(arg(a, 4)));
            const StoreResult r = DocumentStore::save(d, true);
            if (!r.ok())
                return StoreOutcome(r);
            const QString zdbh = SqlScalar(u"SELECT ZDBH FROM DJ WHERE ID=(SELECT MAX(ID) FROM DJ)"_s).toString();
            limitFileSize(QFileInfo(CurrentConnection().sqlitePath).size());
            const bool whole = CloseDatabase();
            return u"saved:%1|%2"_s.arg(zdbh, whole ? u"whole"_s : u"not whole"_s);
        };
    });
    // start: file limit: the start's costing of books an earlier version costed, on a disk that
    // is full. "<what it says>|<gave up or failed>|<messages shown on the way>"
    RegisterRaceAction(u"start"_s, [](const QStringList &a) {
        return [a] {
            limitFileSize(arg(a, 0));
            ui::MessageRecorder shown;
            bool gaveUp = true;
            const QString why = BringBooksUpToDate({}, &gaveUp);
            return why + (gaveUp ? u"|gave up|"_s : u"|failed|"_s) + shown.texts().join(u"|"_s);
        };
    });
    // backup: file limit, the name chosen in 数据备份: what the window says
    RegisterRaceAction(u"backup"_s, [](const QStringList &a) {
        return [a] {
            limitFileSize(arg(a, 0));
            ui::MessageRecorder shown;
            TfrmBackUp dlg;
            dlg.ChooseSaveFile = [a](QWidget *, const QString &) { return a.value(1); };
            dlg.btnBFClick();
            return shown.texts().join(u"|"_s);
        };
    });
    // restore: file limit, backup file
    RegisterRaceAction(u"restore"_s, [](const QStringList &a) {
        return [a] {
            limitFileSize(arg(a, 0));
            const RestoreResult r = RestoreDatabaseFrom(a.value(1));
            return r == RestoreResult::StorageFailed ? u"storage"_s : u"result %1"_s.arg(int(r));
        };
    });
}

qint64 fileSize(const QString &f) { return QFileInfo(f).size(); }

// The books without the numbering counter, which a failed save on PostgreSQL may have moved on
// (numbers are drawn apart from the save and may be skipped).
QStringList books()
{
    QStringList rows = DatabaseSnapshot();
    rows.removeIf([](const QString &r) { return r.startsWith(u"BHJS|"_s); });
    return rows;
}

}  // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
    TestDatabase db;
    RaceWorkers workers;
    Basics b;

    QStringList leftovers() const
    {
        QStringList files = QDir(db.home() + u"Data"_s).entryList(QDir::Files);
        for (const QString &own : {u"DB.db"_s, u"DB.db-wal"_s, u"DB.db-shm"_s, u"DB.db.claim"_s})
            files.removeAll(own);
        return files;
    }

    static bool run(const QString &program, const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out)
            *out = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
        QVERIFY(workers.start(1));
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
        db.drop();
    }

    // A document too large for what is left of the disk: the save says the disk is full (the
    // statement's own message never shows), nothing of it is written, and the books are as
    // they were.
    void saveOnAFullDisk()
    {
        if (TestDatabase::isPostgres())
            QSKIP("the server writes its own files: serverDiskFull");
        QVERIFY(addReceipt(b, 3) > 0);
        const QStringList before = DatabaseSnapshot();
        // No file may grow past 64 KiB: the log of the save cannot, whatever it held before.
        QVERIFY(workers.arm(0, QStringList{u"save"_s, QString::number(64 * 1024)} + receiptArgs(b) + QStringList{u"3000"_s}));
        workers.go(0);
        const RaceResult r = workers.result(0);
        // One message, the disk's; not the statement's, not the input's.
        QCOMPARE(r.outcome, u"failed|"_s + kStorageFailed);
        workers.close();
        QCOMPARE(DatabaseSnapshot(), before);
        QVERIFY(addReceipt(b, 1) > 0);
        QCOMPARE(kc(b.wh, b.goods).sl, 4.0);
    }

    // An import too large for what is left of the disk says the disk is full, once, not that the
    // import failed; nothing of it is written.
    void importOnAFullDisk()
    {
        if (TestDatabase::isPostgres())
            QSKIP("the server writes its own files: serverDiskFull");
        const QStringList before = DatabaseSnapshot();
        QVERIFY(workers.arm(0, {u"import"_s, QString::number(64 * 1024), u"2000"_s}));
        workers.go(0);
        const RaceResult r = workers.result(0);
        // The import's own word, the window's and the statements' messages together: one.
        const QStringList said = r.outcome.split(u'|', Qt::SkipEmptyParts) + r.messages;
        QCOMPARE(said.value(0), u"ok -1"_s);
        QCOMPARE(said.mid(1), QStringList{kStorageFailed});
        workers.close();
        QCOMPARE(DatabaseSnapshot(), before);
        QCOMPARE(leftovers(), QStringList());
    }

    // A restore that cannot write its copy or its new database says the disk is full, not that
    // the backup is bad; the books and the folder stay as they were.
    void restoreOnAFullDisk()
    {
        if (TestDatabase::isPostgres())
            QSKIP("the server writes its own files: serverDiskFull");
        const QString file = db.backupFile(u"a.bak"_s);
        QVERIFY(BackupDatabaseTo(file));
        QVERIFY(ExecSQLText(u"INSERT INTO CK (CKBH,CKMC) VALUES ('00009','东仓')"_s));
        const QStringList before = DatabaseSnapshot();
        CloseDatabase();  // the restoring workstation alone on the database
        QVERIFY(workers.arm(0, {u"restore"_s, QString::number(fileSize(file) / 2), file}));
        workers.go(0);
        const RaceResult r = workers.result(0);
        QCOMPARE(r.outcome, u"storage"_s);
        QVERIFY(OpenDatabase());
        QCOMPARE(DatabaseSnapshot(), before);
        QCOMPARE(leftovers(), QStringList());
    }

    // The start's costing of books an earlier version costed, on a full disk: it says the disk
    // is full in one line, shows no statement, and the books are as they were, still to be
    // costed at the next start.
    void startCostingOnAFullDisk()
    {
        if (TestDatabase::isPostgres())
            QSKIP("the server writes its own files: serverDiskFull");
        // A sale of 2,000 lines whose costs the earlier version left wrong: the costing rewrites
        // every one of them, more than the disk has room for.
        Document in = bigReceipt(b, 100);
        QVERIFY(saveNew(in) > 0);
        Document out = saleOf(b, 1);
        for (int i = 1; i < 2000; ++i)
            out.lines << out.lines.first();
        QVERIFY(saveNew(out) > 0);
        QVERIFY(ExecSQLText(u"UPDATE DJL SET CBJE=1 WHERE DJLB=?"_s, {out.header.DJLB}));
        QVERIFY(ExecSQLText(u"DELETE FROM STSZ WHERE SNAME='CBGZ'"_s));
        CheckpointDatabase();
        const QStringList before = books();
        CloseDatabase();  // the starting workstation alone on the file
        QVERIFY(workers.arm(0, {u"start"_s, QString::number(64 * 1024)}));
        workers.go(0);
        const RaceResult r = workers.result(0);
        QCOMPARE(r.outcome, kStorageFull + u"|failed|"_s);
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join(u'|')));
        workers.close();
        QVERIFY(OpenDatabase());
        QCOMPARE(books(), before);
        QVERIFY(!BooksFollowThisRule());
    }

    // The disk full as the program ends: the log cannot be written into the file. The program
    // says so (the file alone is not whole), the log stays beside the file, and the next start
    // takes it back: the receipt told saved is there, the file whole.
    void lastCheckpointOnAFullDisk()
    {
        if (TestDatabase::isPostgres())
            QSKIP("SQLite's log beside its file");
        CloseDatabase();  // the worker is the last to leave the file
        QVERIFY(workers.arm(0, QStringList{u"exit"_s} + receiptArgs(b) + QStringList{u"1500"_s}));
        workers.go(0);
        const RaceResult r = workers.result(0);
        QVERIFY2(r.outcome.endsWith(u"|not whole"_s), qPrintable(r.outcome));
        const QString zdbh = r.outcome.section(u'|', 0, 0).mid(6);
        const QString file = db.home() + u"Data/DB.db"_s;
        QVERIFY(fileSize(file + u"-wal"_s) > 0);
        QVERIFY(OpenDatabase());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DJ WHERE ZDBH=?"_s, {zdbh}), 1);
        QCOMPARE(SqlScalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        workers.close();
        QVERIFY(CloseDatabase());
        QVERIFY(!QFileInfo::exists(file + u"-wal"_s));
        QVERIFY(OpenDatabase());
        QCOMPARE(GetSQLRecordCount(u"SELECT * FROM DJ WHERE ZDBH=?"_s, {zdbh}), 1);
        // What the program says then: what happened, what to keep, what to do.
        const QString said = FileNotWholeText(file);
        QVERIFY(said.startsWith(u"数据库文件未能写完整"_s) && said.contains(u"DB.db-wal"_s) && said.contains(u"重新启动"_s));
    }

    // 数据备份 into a folder without room says the disk is full, as a save does, on either engine
    // (pg_dump writes under the same limit); no part of the file stays behind.
    void backupOnAFullDisk()
    {
        QVERIFY(workers.arm(0, {u"backup"_s, QString::number(8 * 1024), db.backupFile(u"full"_s)}));
        workers.go(0);
        const RaceResult r = workers.result(0);
        QCOMPARE(r.outcome, kBackupStorageFailed);
        QCOMPARE(QDir(db.backupFile()).entryList(QDir::Files), QStringList());
    }

    // The window's words for it.
    void restoreSaysTheDiskIsFull()
    {
        QVERIFY(kRestoreStorageFailed.startsWith(u"磁盘已满或数据库不能写入"_s));
        QVERIFY(kStorageFailed.startsWith(u"磁盘已满或数据库不能写入"_s));
    }

    // A PostgreSQL server whose data disk is full: a save and a restore say so, the books stay,
    // and once room is made the same save goes through. Needs root and a tmpfs to mount.
    void serverDiskFull()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("SQLite: saveOnAFullDisk, restoreOnAFullDisk");
        if (geteuid() != 0)
            QSKIP("mounting a small disk for the server needs root");
        const QString bin = [] {
            QDir d(u"/usr/lib/postgresql"_s);
            QStringList v = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            return v.isEmpty() ? QString() : d.filePath(v.last() + u"/bin"_s);
        }();
        if (bin.isEmpty())
            QSKIP("no PostgreSQL server binaries");
        QTemporaryDir top;
        const QString disk = top.filePath(u"disk"_s), wal = top.filePath(u"wal"_s), sock = top.path();
        QDir().mkpath(disk);
        QDir().mkpath(wal);
        if (!run(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=48m"_s, u"tmpfs"_s, disk}))
            QSKIP("this machine does not let the test mount a tmpfs");
        struct Unmount {
            QString at;
            ~Unmount() { QProcess::execute(u"umount"_s, {u"-l"_s, at}); }
        } unmount{disk};
        QVERIFY(run(u"chown"_s, {u"-R"_s, u"postgres:postgres"_s, top.path()}));
        // The write-ahead log on the ordinary disk: a full data disk then fails the statement
        // that needs room, as a shop's does, without stopping the server.
        QString out;
        QVERIFY2(run(u"runuser"_s, {u"-u"_s, u"postgres"_s, u"--"_s, bin + u"/initdb"_s, u"-D"_s, disk + u"/data"_s,
                                    u"--waldir="_s + wal + u"/pg_wal"_s, u"-A"_s, u"trust"_s, u"-U"_s, u"postgres"_s,
                                    u"-E"_s, u"UTF8"_s, u"--locale=C.UTF-8"_s},
                     &out),
                 qPrintable(out));
        const int port = freePort();
        QVERIFY(port > 0);
        QVERIFY2(run(u"runuser"_s, {u"-u"_s, u"postgres"_s, u"--"_s, bin + u"/pg_ctl"_s, u"-D"_s, disk + u"/data"_s, u"-l"_s,
                                    top.filePath(u"log"_s), u"-w"_s, u"-o"_s,
                                    u"-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off"_s.arg(port).arg(sock),
                                    u"start"_s},
                     &out),
                 qPrintable(out));
        struct Stop {
            QString bin, data;
            ~Stop()
            {
                QProcess::execute(u"runuser"_s, {u"-u"_s, u"postgres"_s, u"--"_s, bin + u"/pg_ctl"_s, u"-D"_s, data, u"-m"_s,
                                                 u"immediate"_s, u"stop"_s});
            }
        } stop{bin, disk + u"/data"_s};

        // The program's database on that server, opened as a shop opens it.
        ConnectionSettings cs;
        cs.engine = Engine::Postgres;
        cs.host = u"127.0.0.1"_s;
        cs.port = port;
        cs.user = u"postgres"_s;
        cs.password.clear();
        cs.database = u"kalmor"_s;
        QVERIFY(TestDatabase::makeDatabase(cs));
        QVERIFY(OpenDatabase(cs));
        const Basics here = addBasics();
        QVERIFY(addReceipt(here, 3) > 0);
        const QString backup = db.backupFile(u"full.bak"_s);
        QVERIFY(BackupDatabaseTo(backup));

        // Fill the disk with a table of another schema (which a restore does not look at).
        QVERIFY(ExecSQLText(u"CREATE SCHEMA FILLING"_s));
        QVERIFY(ExecSQLText(u"CREATE TABLE FILLING.FILLER (X TEXT)"_s));
        {
            QSqlQuery q(Db());
            for (int i = 0; i < 400; ++i)
                if (!q.exec(u"INSERT INTO FILLING.FILLER SELECT md5(random()::text) || repeat('x', 900) "
                             "FROM generate_series(1, 2000)"_s))
                    break;
            QCOMPARE(q.lastError().nativeErrorCode(), u"53100"_s);
        }
        const QStringList before = books();
        ui::MessageRecorder rec;
        Document big = bigReceipt(here, 400);
        QVERIFY(saveNew(big) < 0);
        QCOMPARE(rec.texts(), QStringList{kStorageFailed});
        QCOMPARE(books(), before);

        QString detail;
        const RestoreResult restored = RestoreDatabaseFrom(backup, &detail);
        QVERIFY2(restored == RestoreResult::StorageFailed, qPrintable(QString::number(int(restored)) + detail));
        QCOMPARE(books(), before);

        // Room again: the same save goes through.
        QVERIFY(ExecSQLText(u"DROP SCHEMA FILLING CASCADE"_s));
        QVERIFY(ExecSQLText(u"CHECKPOINT"_s));
        rec.clear();
        QVERIFY2(saveNew(big) > 0, qPrintable(rec.texts().join(u'|')));
        CloseDatabase();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);  // the backup window in the worker
    registerActions();
    if (const int rc = RaceWorkerMain(); rc >= 0)
        return rc;
    TestFullDisk tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_fulldisk.moc"
