// The four source-document choosers (选单) on a large book: 查询 (the offered documents and the
// open lines of the first) through the first paint, for the last whole month and for the whole
// history, and reading the ticked lines of a document as the host takes them.
//
//   bench_chooser [--engine sqlite|pg] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//                 [--lines N] [--years N] [--reuse] [google benchmark options]
//
// The book is that of bench_reports (BulkBookMain.h): --reuse measures a book generated before,
// by either program.
#include "BulkBookMain.h"

#include "purchasing/uDJXZJDD.h"
#include "purchasing/uDJXZJHD.h"
#include "sales/uDJXZXDD.h"
#include "sales/uDJXZXSD.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QCheckBox>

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

}  // namespace

int main(int argc, char **argv)
{
    BulkBench bench(argc, argv);
    if (!bench.ok)
        return 1;

    for (int i = 0; i < choosers().size(); ++i) {
        for (const bool history : {false, true}) {
            const std::string name = std::string(choosers().at(i).name) + (history ? "/history" : "/month");
            benchmark::RegisterBenchmark(name.c_str(), open, i, history)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
        }
        const std::string name = std::string(choosers().at(i).name) + "/take";
        benchmark::RegisterBenchmark(name.c_str(), take, i)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
    }
    bench.runBenchmarks();
    return 0;
}
