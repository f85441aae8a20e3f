// Start-up to the login dialog shown: open the database (with its schema check), build the
// login dialog with its operator list, and show it; and opening the database alone against a
// bare open of the same file. Runs on a copy of the shipped empty database in a temporary
// program folder, offscreen.
#include "app/Startup.h"
#include "app/uLogin.h"
#include "core/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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

void BM_OpenDatabase_Floor(benchmark::State &state)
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
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    }
}
BENCHMARK(BM_OpenDatabase_Floor)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
