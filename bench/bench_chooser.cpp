// The four source-document choosers (选单) on a large book: 查询 (the offered documents and the
// open lines of the first) through the first paint, for the last whole month and for the whole
// history, and reading the ticked lines of a document as the host takes them.
//
//   bench_chooser [--engine sqlite|pg] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//                 [--lines N] [--years N] [--reuse] [google benchmark options]
//
// The book is that of bench_reports (BulkBooks.h; default bench-reports.db or database
// kalmor_reports): --reuse measures a book generated before, by either program.
#include "BenchDatabase.h"
#include "BulkBooks.h"

#include "core/MessageHook.h"
#include "core/Rights.h"
#include "purchasing/uDJXZJDD.h"
#include "purchasing/uDJXZJHD.h"
#include "sales/uDJXZXDD.h"
#include "sales/uDJXZXSD.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <memory>

using namespace kalmor;
using namespace kalmor::bench;
using namespace Qt::StringLiterals;

namespace {

struct Chooser {
    const char *name;
    std::function<ui::ChooserKind()> kind;
};

const QList<Chooser> &choosers()
{
    static const QList<Chooser> c{{"DJXZJDD", DJXZJDDKind}, {"DJXZJHD", DJXZJHDKind},
                                  {"DJXZXDD", DJXZXDDKind}, {"DJXZXSD", DJXZXSDKind}};
    return c;
}

// The chooser on a range: the last whole month (the book piles its surplus documents onto its
// last day), or every date.
std::unique_ptr<ui::SourceChooser> chooser(int index, bool history)
{
    auto c = std::make_unique<ui::SourceChooser>(choosers().at(index).kind(), nullptr, ui::ChooserHost{});
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    c->ckDJRQ->setChecked(!history);
    c->dtBegin->setDate(QDate(lastMonth.year(), lastMonth.month(), 1));
    c->dtEnd->setDate(QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()));
    c->resize(880, 560);
    c->show();
    return c;
}

// 查询 through the first paint: the offered documents and the open lines of the first.
void open(benchmark::State &state, int index, bool history)
{
    const auto c = chooser(index, history);
    for (auto _ : state) {
        c->btnCXClick();
        c->grab();
    }
    state.counters["documents"] = c->cxGrid1->model()->rows();
}

// The lines of the last offered document ticked and taken: what the host reads on 确定.
void take(benchmark::State &state, int index)
{
    const auto c = chooser(index, true);
    c->btnCXClick();
    const int last = c->cxGrid1->model()->rows() - 1;
    if (last < 0)
        return state.SkipWithError("nothing offered");
    c->cxGrid1->setCurrentRow(last);
    c->cxGrid1->model()->setValue(last, u"XZ"_s, 1);
    const QList<qint64> ids = c->chosenLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(TakeSourceLines(c->kind().rule, 0, ids));
    state.counters["lines"] = ids.size();
}

int intArg(const QString &v, int fallback) { return v.isEmpty() ? fallback : v.toInt(); }

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtWarningMsg || !msg.contains(u"This plugin does not support"_s))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    SetCoreMessageHandler([](const QString &t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
    BenchDb db;
    db.file = u"bench-reports.db"_s;
    db.dbName = u"kalmor_reports"_s;
    GenOptions gen;
    qint64 lines = 1000000;
    bool reuse = false;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == "--engine"_L1) db.pg = v == "pg"_L1, ++i;
        else if (a == "--file"_L1) db.file = v, ++i;
        else if (a == "--pg"_L1) db.server = v, db.pg = true, ++i;
        else if (a == "--db"_L1) db.dbName = v, ++i;
        else if (a == "--lines"_L1) lines = intArg(v, int(lines)), ++i;
        else if (a == "--years"_L1) gen.years = intArg(v, gen.years), ++i;
        else if (a == "--reuse"_L1) reuse = true;
        else rest.push_back(argv[i]);
    }
    CurCZYID = 1;
    BookGenerator g(gen);
    QElapsedTimer t;
    t.start();
    if (reuse) {
        if (!OpenBenchDatabase(db) || !g.loadMasterData()) {
            std::fprintf(stderr, "no generated database to reuse\n");
            return 1;
        }
    } else {
        BulkBooks bulk(g, lines, gen.years);
        if (!CreateBenchDatabase(db) || !g.masterData() || !bulk.run(true)) {
            std::fprintf(stderr, "generating failed\n");
            return 1;
        }
        std::fprintf(stderr, "generated %lld document lines over %d years in %.1f s\n", bulk.lines(), gen.years,
                     t.elapsed() / 1000.0);
    }
    if (db.pg)
        SqlScalar(u"ANALYZE"_s);

    for (int i = 0; i < choosers().size(); ++i) {
        for (const bool history : {false, true}) {
            const std::string name = std::string(choosers().at(i).name) + (history ? "/history" : "/month");
            benchmark::RegisterBenchmark(name.c_str(), open, i, history)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
        }
        const std::string name = std::string(choosers().at(i).name) + "/take";
        benchmark::RegisterBenchmark(name.c_str(), take, i)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    CloseDatabase();
    benchmark::Shutdown();
    return 0;
}
