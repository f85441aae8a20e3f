// Start-up to the login dialog shown: open the database (with its schema check), build the
// login dialog with its operator list, and show it. Runs on a copy of the shipped empty
// database in a temporary program folder, offscreen.
#include "app/Startup.h"
#include "app/uLogin.h"
#include "core/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString g_sourceDb;

void BM_StartupToLogin(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    QFile::copy(g_sourceDb, dir.filePath(QStringLiteral("Data/DB.db")));
    qputenv("KALMOR_HOME", dir.path().toUtf8());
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

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kalmor::PrepareApplication(app);
    g_sourceDb = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/DB.db");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
