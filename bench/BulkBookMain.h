#pragma once
// The command line and the book of the benchmarks that measure windows on a large bulk book
// (bench_reports, bench_chooser):
//
//   [--engine sqlite|pg|postgresql] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//   [--lines N] [--years N] [--reuse] [google benchmark options]
//
// The book (about N document lines, default 1,000,000, over --years years up to today) is
// written in bulk (BulkBooks.h) into PATH (default bench-reports.db) or database NAME (default
// kalmor_reports) and left for inspection; --reuse measures a book generated before.
#include "BenchDatabase.h"
#include "BulkBooks.h"

#include "core/db/MessageHook.h"
#include "core/access/Rights.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kalmor::bench {

struct BulkBookArgs {
    BenchDb db;
    GenOptions gen;
    qint64 lines = 1000000;
    bool reuse = false;
    std::vector<char *> rest;  // argv[0] and the options left to Google Benchmark
};

// Messages of Qt and of the core on stderr, without the offscreen platform's notes on window
// hints, which would drown the figures.
inline void QuietBenchMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtWarningMsg || !msg.contains(QStringLiteral("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    SetCoreMessageHandler([](const QString &t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
}

inline BulkBookArgs ParseBulkBookArgs(int argc, char **argv)
{
    BulkBookArgs a;
    a.db.file = QStringLiteral("bench-reports.db");
    a.db.dbName = QStringLiteral("kalmor_reports");
    a.rest.push_back(argv[0]);
    const auto intArg = [](const QString &v, int fallback) { return v.isEmpty() ? fallback : v.toInt(); };
    for (int i = 1; i < argc; ++i) {
        const QString o = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (o == QLatin1String("--engine")) {
            if (!ParseEngineArg(v, a.db))
                std::exit(2);
            ++i;
        }
        else if (o == QLatin1String("--file")) a.db.file = v, ++i;
        else if (o == QLatin1String("--pg")) a.db.server = v, a.db.pg = true, ++i;
        else if (o == QLatin1String("--db")) a.db.dbName = v, ++i;
        else if (o == QLatin1String("--lines")) a.lines = intArg(v, int(a.lines)), ++i;
        else if (o == QLatin1String("--years")) a.gen.years = intArg(v, a.gen.years), ++i;
        else if (o == QLatin1String("--reuse")) a.reuse = true;
        else a.rest.push_back(argv[i]);
    }
    return a;
}

// Opens the book generated before (--reuse) or generates it; false after saying why.
inline bool OpenBulkBook(const BulkBookArgs &a, BookGenerator &g)
{
    QElapsedTimer t;
    t.start();
    if (a.reuse) {
        if (!OpenBenchDatabase(a.db) || !g.loadMasterData()) {
            std::fprintf(stderr, "no generated database to reuse\n");
            return false;
        }
    } else {
        BulkBooks bulk(g, a.lines, a.gen.years);
        if (!CreateBenchDatabase(a.db) || !g.masterData() || !bulk.run(true)) {
            std::fprintf(stderr, "generating failed\n");
            return false;
        }
        std::fprintf(stderr, "generated %lld document lines over %d years in %.1f s on %s (%s)\n", bulk.lines(),
                     a.gen.years, t.elapsed() / 1000.0, a.db.pg ? "PostgreSQL" : "SQLite",
                     qPrintable(a.db.pg ? a.db.dbName : a.db.file));
    }
    if (a.db.pg)
        SqlScalar(QStringLiteral("ANALYZE"));  // the planner's statistics of the rows just written
    return true;
}

// The frame of such a main: the application (offscreen unless QT_QPA_PLATFORM names another
// platform), quiet messages, operator 1 logged in, the book opened or generated; the benchmarks
// registered by the main are then run with the options left over.
//
//   BulkBench b(argc, argv);
//   if (!b.ok) return 1;
//   benchmark::RegisterBenchmark(...);
//   b.runBenchmarks();
class BulkBench {
public:
    BulkBench(int &argc, char **argv) : m_app((offscreenByDefault(), argc), argv), args(ParseBulkBookArgs(argc, argv))
    {
        QuietBenchMessages();
        CurCZYID = 1;
        BookGenerator g(args.gen);
        ok = OpenBulkBook(args, g);
    }

    void runBenchmarks()
    {
        int n = int(args.rest.size());
        benchmark::Initialize(&n, args.rest.data());
        benchmark::RunSpecifiedBenchmarks();
    }

    ~BulkBench()
    {
        CloseDatabase();
        benchmark::Shutdown();
    }

private:
    static void offscreenByDefault()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication m_app;  // first: made before, and gone after, everything else

public:
    BulkBookArgs args;
    bool ok = false;  // the book is open
};

}  // namespace kalmor::bench
