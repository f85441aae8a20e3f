// kalmor-dbinit on a PostgreSQL server, as the set-up steps run it: a database the program's
// role owns is initialised, and anything in the way stops it before a single statement with one
// line saying what (the server, the role, the database, who owns it), or at the first statement
// the server refuses, with nothing made. On SQLite it makes the file only while it holds it
// alone: another process working on the file alone is waited for.
#include "TestDb.h"

#include "core/db/Database.h"
#include "core/db/FileClaim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace kalmor;
using kalmor::test::TestDatabase;
using namespace Qt::StringLiterals;

class TestDbInit : public QObject {
    Q_OBJECT
    QString role, database;

    struct Run {
        int rc = -1;
        QStringList lines;  // what it wrote to its error output
    };

    static Run dbinit(const QStringList &args)
    {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + u"/kalmor-dbinit"_s, args);
        Run r;
        if (!p.waitForFinished(120000))
            return r;
        r.rc = p.exitCode();
        for (const QString &l : QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts))
            r.lines << l;
        return r;
    }

    QStringList args(const QString &user, const QString &db, int port = 0, const QString &scripts = QString()) const
    {
        const ConnectionSettings s = TestDatabase::pgSettings(db);
        return {u"--postgres"_s, u"--host"_s, s.host, u"--port"_s, QString::number(port ? port : s.port), u"--database"_s, db,
                u"--user"_s, user, u"--password"_s, u"x"_s, u"--scripts"_s,
                scripts.isEmpty() ? QStringLiteral(KALMOR_SQL_DIR) + u"/postgresql"_s : scripts};
    }

    // The tables in the database, -1 when it could not be read.
    static int tables(const QString &db)
    {
        const QVariant n = TestDatabase::scalarOn(TestDatabase::pgSettings(db),
                                                  u"SELECT COUNT(*) FROM pg_tables WHERE schemaname='public'"_s);
        return n.isNull() ? -1 : n.toInt();
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        if (!TestDatabase::isPostgres())
            return;
        role = u"kalmor_init%1"_s.arg(QCoreApplication::applicationPid());
        database = role + u"_db"_s;
        QVERIFY(TestDatabase::pgAdmin(u"CREATE ROLE %1 LOGIN"_s.arg(role)));
    }
    void cleanupTestCase()
    {
        if (!role.isEmpty()) {
            TestDatabase::dropPgDatabase(database);
            TestDatabase::dropPgDatabase(database + u"_other"_s);
            TestDatabase::pgAdmin(u"DROP ROLE IF EXISTS %1"_s.arg(role));
        }
    }

    // Each fault stops it at once with one line that names it; nothing is made.
    void stopsWithOneLine_data()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("the PostgreSQL set-up");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("the server is not there") << u"port"_s << u"cannot reach a PostgreSQL server"_s;
        QTest::newRow("the role does not exist") << u"role"_s << u"the role nosuchrole_kalmor does not exist"_s;
        QTest::newRow("the database does not exist") << u"database"_s << u"does not exist on the server"_s;
        QTest::newRow("the role does not own the database") << u"owner"_s << u"may not create tables in the database"_s;
    }
    void stopsWithOneLine()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("the PostgreSQL set-up");
        QFETCH(QString, fault);
        QFETCH(QString, said);
        const QString other = database + u"_other"_s;
        Run r;
        if (fault == u"port"_s) {
            r = dbinit(args(role, database, 1));
        } else if (fault == u"role"_s) {
            r = dbinit(args(u"nosuchrole_kalmor"_s, u"postgres"_s));
        } else if (fault == u"database"_s) {
            r = dbinit(args(role, u"nosuchdb_kalmor"_s));
        } else {
            // Made by the administrator, owned by him: since PostgreSQL 15 nobody else may make
            // tables in its schema "public".
            QVERIFY(TestDatabase::createPgDatabase(other));
            r = dbinit(args(role, other));
        }
        QCOMPARE(r.rc, 1);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY2(r.lines.first().startsWith(u"kalmor-dbinit: "_s) && r.lines.first().contains(said), qPrintable(r.lines.first()));
        if (fault == u"owner"_s) {
            QCOMPARE(tables(other), 0);
            QVERIFY(TestDatabase::dropPgDatabase(other));
        }
    }

    // The database the role owns is made whole, and running it again changes nothing.
    void initialisesTheDatabaseItsRoleOwns()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("the PostgreSQL set-up");
        QVERIFY(TestDatabase::createPgDatabase(database, role));
        Run r = dbinit(args(role, database));
        QVERIFY2(r.rc == 0, qPrintable(r.lines.join(u'\n')));
        QCOMPARE(r.lines, QStringList());
        const int made = tables(database);
        QVERIFY(made > 20);
        r = dbinit(args(role, database));
        QCOMPARE(r.rc, 0);
        QCOMPARE(tables(database), made);
        QVERIFY(TestDatabase::dropPgDatabase(database));
    }

    // A statement the server refuses stops the scripts there, and what ran before it is undone.
    void refusedStatementLeavesNothing()
    {
        if (!TestDatabase::isPostgres())
            QSKIP("the PostgreSQL set-up");
        QVERIFY(TestDatabase::createPgDatabase(database, role));
        QTemporaryDir scripts;
        QFile f(scripts.filePath(u"01_bad.sql"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE FIRST_ONE (ID INTEGER)\nGO\nINSERT INTO NOSUCHTABLE VALUES (1)\nGO\nCREATE TABLE LAST_ONE (ID INTEGER)\nGO\n");
        f.close();
        const Run r = dbinit(args(role, database, 0, scripts.path()));
        QCOMPARE(r.rc, 1);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY2(r.lines.first().contains(u"statement 2 of 01_bad.sql refused"_s) && r.lines.first().contains(u"nosuchtable"_s),
                 qPrintable(r.lines.first()));
        QCOMPARE(tables(database), 0);
        QVERIFY(TestDatabase::dropPgDatabase(database));
    }

    // The SQLite file made while another process holds it alone (another set-up, a restore): it
    // waits for it, then makes the file; held beyond its wait, it stops with one line and makes
    // nothing.
    void sqliteFileMadeOnlyWhileItsAlone_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("held a moment") << 800;
        QTest::newRow("held throughout") << -1;
    }
    void sqliteFileMadeOnlyWhileItsAlone()
    {
        if (TestDatabase::isPostgres())
            QSKIP("the SQLite file's claim");
        QFETCH(int, heldMs);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"DB.db"_s);
        const int other = ::open(QFile::encodeName(ClaimFileOf(file)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(other >= 0);
        struct flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        QCOMPARE(::fcntl(other, F_OFD_SETLK, &fl), 0);
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + u"/kalmor-dbinit"_s,
                {u"--sqlite"_s, file, u"--scripts"_s, QStringLiteral(KALMOR_SQL_DIR) + u"/sqlite"_s, u"--if-missing"_s});
        QVERIFY(p.waitForStarted());
        if (heldMs >= 0) {
            QVERIFY(!p.waitForFinished(heldMs));
            QVERIFY(!QFileInfo::exists(file));
            ::close(other);
        }
        QVERIFY(p.waitForFinished(60000));
        if (heldMs < 0)
            ::close(other);
        const QStringList said = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        if (heldMs >= 0) {
            QVERIFY2(p.exitCode() == 0, qPrintable(said.join(u'\n')));
            const QVariant n = TestDatabase::scalarOn({Engine::SQLite, file}, u"SELECT COUNT(*) FROM sqlite_master WHERE type='table'"_s);
            QVERIFY(n.toInt() > 20);
        } else {
            QCOMPARE(p.exitCode(), 1);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().startsWith(u"kalmor-dbinit: another program holds"_s), qPrintable(said.first()));
            QVERIFY(!QFileInfo::exists(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbInit)
#include "tst_dbinit.moc"
