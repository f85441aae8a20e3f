#pragma once
#include "core/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kalmor::test {

// A fresh database for one test case, on the engine the run names (KALMOR_TEST_ENGINE=sqlite|pg),
// made from the shipped scripts and opened through the program's own connection code. The
// program's folder (KALMOR_HOME) is a temporary folder holding Data/ (SQLite) or the connection
// file (PostgreSQL), so a test runs the same code paths a shop does. On engine "none" (suites
// without KALMOR_REQUIRE_ENGINE) create() refuses.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    static bool isPostgres();
    // The names of a table's indexes in the open database, in lower case.
    static QStringList indexNames(const QString &table);
    // False when the run asks for PostgreSQL and no server was named (KALMOR_TEST_PG=host:port:user).
    static bool engineAvailable();

    bool create();
    void drop();
    QString home() const;
    // A file of the program's backup folder (BackUp/ in its home), the folder made first; the
    // folder itself, ending in '/', without a name.
    QString backupFile(const QString &name = QString()) const;

    // A database of its own on the run's PostgreSQL server, beside the test's (a backup loaded
    // there to compare with, one a set-up step fills): made empty, owned by the role named or by
    // the server's administrator, and its connection settings; dropped again.
    static bool createPgDatabase(const QString &name, const QString &owner = QString());
    static bool dropPgDatabase(const QString &name);
    static kalmor::ConnectionSettings pgSettings(const QString &database);
    // A statement of the server's administrator (roles, databases), on its maintenance database.
    static bool pgAdmin(const QString &sql);
    // One value read over a connection of its own (another database than the test's); null when
    // it could not be read.
    static QVariant scalarOn(const kalmor::ConnectionSettings &settings, const QString &sql);
    // The program's database made by the shipped scripts where the settings point: a SQLite file,
    // or a database made first on the PostgreSQL server named (its administrator's settings).
    static bool makeDatabase(const kalmor::ConnectionSettings &settings);
    // Statements run in order over a connection of their own (a file or database beside the
    // test's), closed again after them; false, with the statement logged, at the first that fails.
    static bool execOn(const kalmor::ConnectionSettings &settings, const QStringList &statements);

    // A SQLite file apart from the test's database, whatever the run's engine: empty, or of the
    // program's schema as the shipped scripts make it, in write-ahead-log mode or not; then the
    // statements run on it.
    enum class SqliteFile { Empty, Schema, SchemaInWal };
    static bool makeSqliteFile(const QString &path, SqliteFile kind, const QStringList &statements = {});

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pgName;
};

// Called in initTestCase by every suite that opens a database: tests/CMakeLists.txt registers such
// a suite once per engine, and counts its PostgreSQL run as not run when it skips with this text.
// Skips the whole suite when its engine has no server in this run.
#define KALMOR_REQUIRE_ENGINE()                                                     \
    do {                                                                            \
        if (!kalmor::test::TestDatabase::engineAvailable())                         \
            QSKIP("no PostgreSQL server for this run (KALMOR_TEST_PG is not set)"); \
    } while (0)

// More seeds for a suite of seeded random histories, asked for by hand and never in CI:
// KALMOR_SEEDS=first:count (e.g. KALMOR_SEEDS=100:60) runs seeds first .. first+count-1 beside the
// suite's own.
inline QList<unsigned> ExtraSeeds()
{
    const QStringList range = qEnvironmentVariable("KALMOR_SEEDS").split(u':');
    QList<unsigned> seeds;
    if (range.size() == 2)
        for (unsigned s = range[0].toUInt(), n = range[1].toUInt(); n > 0; ++s, --n)
            seeds << s;
    return seeds;
}

}  // namespace kalmor::test
