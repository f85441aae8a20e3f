// kalmor-dbinit on a PostgreSQL server, as the set-up steps run it: a database the program's
// role owns is initialised, and anything in the way stops it before a single statement with one
// line saying what (the server, the role, the database, who owns it), or at the first statement
// the server refuses, with nothing made.
#include "TestDb.h"

#include "core/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
            QSKIP("the PostgreSQL set-up");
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
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("the server is not there") << u"port"_s << u"cannot reach a PostgreSQL server"_s;
        QTest::newRow("the role does not exist") << u"role"_s << u"the role nosuchrole_kalmor does not exist"_s;
        QTest::newRow("the database does not exist") << u"database"_s << u"does not exist on the server"_s;
        QTest::newRow("the role does not own the database") << u"owner"_s << u"may not create tables in the database"_s;
    }
    void stopsWithOneLine()
    {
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
};

QTEST_GUILESS_MAIN(TestDbInit)
#include "tst_dbinit.moc"
