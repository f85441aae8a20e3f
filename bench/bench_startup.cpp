// Start-up to the login dialog shown: open the database (with its schema check), build the
// login dialog with its operator list, and show it; and opening the database alone against its
// floor, the statements that opening runs stepped by SQLite alone on a connection of its own, and
// against a bare open of the same file that checks nothing. Runs on a copy of the shipped empty
// database in a temporary program folder, offscreen.
//
//   build/bench_startup [--statements] [--benchmark_filter=OpenDatabase] [--benchmark_repetitions=N]
#include "app/Startup.h"
#include "app/uLogin.h"
#include "core/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The statements the program's own open runs, as SQLite was handed them: every connection made
// in this process reports what it prepares, and the first open of the program is listened to.
std::vector<std::string> g_openStatements;
bool g_listening = false;

int heardStatement(unsigned type, void *, void *, void *sql)
{
    if (g_listening && type == SQLITE_TRACE_STMT) {
        const std::string text(static_cast<const char *>(sql));
        if (text.rfind("--", 0) != 0)  // a trigger's body, reported under its statement
            g_openStatements.push_back(text);
    }
    return 0;
}

int listenToConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, heardStatement, nullptr);
    return SQLITE_OK;
}

bool recordOpenStatements()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(listenToConnection));
    g_listening = true;
    const bool opened = kalmor::OpenDatabase();
    g_listening = false;
    kalmor::CloseDatabase();
    return opened && !g_openStatements.empty();
}

void BM_StartupToLogin(benchmark::State &state)
{
    for (auto _ : state) {
        if (!kalmor::OpenDatabase()) {
            state.SkipWithError("database did not open");
            break;
        }
        {
            kalmor::TfrmLogin login;
            login.show();
            QApplication::processEvents();
            benchmark::DoNotOptimize(login.isVisible());
        }
        kalmor::CloseDatabase();
    }
}
BENCHMARK(BM_StartupToLogin)->Unit(benchmark::kMillisecond);

// Opening the database alone, as the program opens it (the file checked, the schema checked,
// the session set up), against its floor: the driver opening the same file and setting up the
// same session, with one statement read, and nothing checked.
void BM_OpenDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        if (!kalmor::OpenDatabase()) {
            state.SkipWithError("database did not open");
            break;
        }
        kalmor::CloseDatabase();
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

// The floor: the same file opened by SQLite with the same busy timeout, the statements the
// program's open runs prepared and stepped through every row, closed again.
bool floorOpen(const std::string &path, qint64 &sink)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (ok)
        sqlite3_busy_timeout(db, 10000);
    for (size_t s = 0; ok && s < g_openStatements.size(); ++s) {
        const std::string &sql = g_openStatements[s];
        sqlite3_stmt *stmt = nullptr;
        ok = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
                sink += sqlite3_column_bytes(stmt, i);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return ok;
}

std::string databasePath() { return (qEnvironmentVariable("KALMOR_HOME") + QStringLiteral("/Data/DB.db")).toStdString(); }

void BM_OpenDatabase_Floor(benchmark::State &state)
{
    const std::string path = databasePath();
    qint64 sink = 0;
    for (auto _ : state)
        if (!floorOpen(path, sink)) {
            state.SkipWithError("the floor's open failed");
            break;
        }
    benchmark::DoNotOptimize(sink);
    state.counters["statements"] = double(g_openStatements.size());
}
BENCHMARK(BM_OpenDatabase_Floor)->Unit(benchmark::kMillisecond);

// The program's open and its floor taken in turns, so that a machine shared with other work
// weighs on both alike: their times as counters (ms per open) and the ratio.
void BM_OpenDatabase_InTurns(benchmark::State &state)
{
    const std::string path = databasePath();
    qint64 sink = 0, kalmorNs = 0, floorNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const bool opened = kalmor::OpenDatabase();
        kalmor::CloseDatabase();
        kalmorNs += t.nsecsElapsed();
        t.start();
        if (!opened || !floorOpen(path, sink)) {
            state.SkipWithError("an open failed");
            break;
        }
        floorNs += t.nsecsElapsed();
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(state.iterations());
    state.counters["kalmor_ms"] = kalmorNs / n / 1e6;
    state.counters["floor_ms"] = floorNs / n / 1e6;
    state.counters["ratio"] = floorNs ? double(kalmorNs) / double(floorNs) : 0;
}
BENCHMARK(BM_OpenDatabase_InTurns)->Unit(benchmark::kMillisecond);

// A bare open: the driver opening the same file and setting up the session, one statement read,
// nothing checked. What the program's open adds to it is its checks (the tables and columns, an
// older database's columns, the navigation catalogue, the keys and indexes).
void BM_OpenDatabase_BareOpen(benchmark::State &state)
{
    const QString path = qEnvironmentVariable("KALMOR_HOME") + QStringLiteral("/Data/DB.db");
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            QSqlQuery q(db);
            if (!db.open() || !q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
                state.SkipWithError("the file did not open");
                break;
            }
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    }
}
BENCHMARK(BM_OpenDatabase_BareOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kalmor::PrepareApplication(app);
    // A copy of the shipped empty database in a temporary program folder.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Data/DB.db"), dir.filePath(QStringLiteral("Data/DB.db")));
    qputenv("KALMOR_HOME", dir.path().toUtf8());
    if (!recordOpenStatements()) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }
    // --statements: what the floor steps, as the open ran it.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--statements")
            for (const std::string &sql : g_openStatements)
                std::printf("%.160s%s\n", sql.c_str(), sql.size() > 160 ? " ..." : "");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
