// The books of one goods item costed afresh from its first line, as an un-audit at the start of
// its history costs them: lines of receipts, sales and transfers between two warehouses, the
// sales going beyond the stock now and then. The floor is the same history whose transfers all
// stay within the stock; beside it, the same with some transfers going beyond the stock and
// filled later (their fills leave a cost variance on the filling receipt): one pass either way.
//
//   build/bench_stockbook                       # 1,000 and 10,000 lines, 0 / 2 / 8 / 32 such transfers
#include "core/books/StockBook.h"
#include "core/db/DocTypes.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace kalmor;

namespace {

constexpr qint64 kMain = 1, kBranch = 2;

// A history of `lines` lines. Every line draws the same numbers whatever the count of transfers
// beyond the stock, so the histories differ only where `beyond` such transfers take the place of
// other lines, spread over the history, and in what follows from them.
QList<BookLine> history(int lines, int beyond)
{
    std::mt19937 rnd(20261217);
    const auto pick = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    QList<BookLine> out;
    out.reserve(lines);
    double main = 0, branch = 0;  // what each warehouse holds, to size the transfers
    const int every = beyond > 0 ? lines / (beyond + 1) : 0;
    for (int i = 0; i < lines; ++i) {
        const int kind = pick(0, 9), bought = pick(5, 40), price = pick(900, 1100), sold = pick(1, 15),
                  sent = pick(1, 10), over = pick(3, 12);
        BookLine l;
        l.id = i + 1;
        l.place = i + 1;
        l.posted = false;
        if (every > 0 && i > 0 && i % every == 0 && i / every <= beyond) {
            // Beyond the stock: the branch sends back more than it holds; its receipts fill it.
            l.djlb = DJLB::Transfer, l.ckid = kBranch, l.ckid2 = kMain;
            l.sl = std::max(0.0, branch) + over;
        } else if (kind < 4) {
            l.djlb = DJLB::PurchaseReceipt, l.ckid = kind < 3 ? kMain : kBranch;
            l.sl = bought;
            l.cost = l.sl * (price / 100.0);
        } else if (kind < 8) {
            l.djlb = DJLB::Sale, l.ckid = kind < 6 ? kMain : kBranch;
            l.sl = sold;
        } else if (main >= sent) {
            l.djlb = DJLB::Transfer, l.ckid = kMain, l.ckid2 = kBranch, l.sl = sent;
        } else {
            // Nothing to send within the stock: a receipt instead.
            l.djlb = DJLB::PurchaseReceipt, l.ckid = kMain, l.sl = bought, l.cost = l.sl * (price / 100.0);
        }
        l.base = l.sl;
        const BookSides s = SidesOf(l);
        if (s.out)
            (s.out == kMain ? main : branch) -= s.n;
        if (s.in)
            (s.in == kMain ? main : branch) += s.n;
        out << l;
    }
    return out;
}

void costAfresh(benchmark::State &state)
{
    const QList<BookLine> lines = history(int(state.range(0)), int(state.range(1)));
    qint64 costed = 0;
    for (auto _ : state) {
        BookStart start;
        start.from = start.changedFrom = 1;
        const BookOutcome o = RunBook(lines, start);
        costed += o.costs.size();
        benchmark::DoNotOptimize(o);
    }
    state.counters["lines"] = double(lines.size());
    state.counters["costed/run"] = state.iterations() ? double(costed) / double(state.iterations()) : 0.0;
}

}  // namespace

BENCHMARK(costAfresh)
    ->ArgNames({"lines", "beyond"})
    ->ArgsProduct({{1000, 10000}, {0, 2, 8, 32}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
