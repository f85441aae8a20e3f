// Rounds of transfers beyond the stock among three warehouses, as a shop entering its transfers
// before its receipts makes them: a receipt of 5 at 10 into A, then K transfers rotating B->C,
// C->A, A->B, each 10 beyond what its source holds (each leaves its source short 10 and fills its
// destination), with negative stock allowed. For K = 10, 100, 1,000 and 3,000 (a goods item of its
// own each, on one fresh database) it times:
//
//   FillingReceipt/K  the audit of a receipt of 20 at 12 into the warehouse the last transfer left
//                     short (saved unaudited beforehand; un-audited again after each, untimed)
//   UnauditFirst/K    the un-audit of the first receipt, the filling receipt audited after the
//                     round: every line of the goods is costed again (put back after each,
//                     untimed: audited, moved back to its place and saved again there)
//   Pass/K            the plain forward pass over the same lines (RunBook, no database): the
//                     arithmetic an un-audit at the start of the order cannot do without
//
// and prints the log-log slope of each over K (1: linear).
//
//   bench_rounds [--engine sqlite|pg|postgresql] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//                [--rounds 10,100,1000,3000] [--iterations N] [google benchmark options]
//
// SQLite writes PATH (default bench-rounds.db); PostgreSQL (re)creates database NAME (default
// kalmor_rounds). Both are left for inspection.
#include "BenchDatabase.h"
#include "StoreTiming.h"

#include "core/access/Settings.h"
#include "core/books/BookPosting.h"
#include "core/books/BookReads.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocumentStore.h"
#include "core/books/StockBook.h"
#include "core/db/DocTypes.h"
#include "core/db/MessageHook.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>
#include <cmath>
#include <map>

using namespace kalmor;
using namespace kalmor::bench;
using namespace Qt::StringLiterals;

namespace {

struct Masters {
    qint64 unit = 0, supplier = 0;
    QList<qint64> route;  // A, B, C
};
Masters g_m;

// One round: its goods, the first receipt and its place, the filling receipt.
struct Round {
    qint64 goods = 0, first = 0, place = 0, filling = 0;
};
std::map<int, Round> g_rounds;

bool masters()
{
    g_m.unit = InsertReturningId(u"INSERT INTO DW (DWBH,DWMC) VALUES ('01','个') RETURNING ID"_s);
    g_m.supplier = InsertReturningId(u"INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('001','供应商',2,2) RETURNING ID"_s);
    for (const QString &name : {u"A"_s, u"B"_s, u"C"_s})
        g_m.route << InsertReturningId(u"INSERT INTO CK (CKBH,CKMC) VALUES (?,?) RETURNING ID"_s, {name, name});
    return g_m.unit > 0 && g_m.supplier > 0 && !g_m.route.contains(0) && SaveSetting(u"FKC"_s, u"-1"_s);
}

// A document of one line of `goods` as the windows hand it over, its numbers drawn.
Document oneLine(int djlb, qint64 goods, qint64 ckid, double sl, double price, qint64 ckid2 = 0)
{
    Document d;
    d.header.DJLB = djlb;
    d.header.DWID = djlb == DJLB::PurchaseReceipt ? g_m.supplier : 0;
    d.header.YY = djlb == DJLB::PurchaseReceipt ? u"应付"_s : QString();
    d.header.DJRQ = QDate::currentDate();
    d.header.ZDRID = 1;
    const QString prefix = DocPrefix(djlb);
    d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
    d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
    DocLine l;
    l.DJLB = djlb;
    l.HPID = goods;
    l.CKID = ckid;
    l.CKID2 = ckid2;
    l.DWID = g_m.unit;
    l.SL = sl;
    l.DJ = l.ZHDJ = l.HSDJ = price;
    l.JE = Round4(sl * price);
    l.ZHJE = l.JSHJ = l.CBJE = *l.JE;
    l.ZK = 1;
    d.lines << l;
    return d;
}

qint64 saved(Document d, bool audited)
{
    const StoreResult r = DocumentStore::save(d, audited);
    if (!r.ok())
        std::fprintf(stderr, "store refused (%d): %s\n", int(r.status), qPrintable(r.refusal.messages.join(u"; "_s)));
    return r.ok() ? r.id : 0;
}

double held(qint64 ckid, qint64 goods)
{
    return Num(SqlScalar(u"SELECT SL FROM KC WHERE CKID=? AND HPID=?"_s, {ckid, goods}));
}

// The round of K transfers, made once (its filling receipt saved unaudited).
const Round *roundOf(int k)
{
    if (const auto it = g_rounds.find(k); it != g_rounds.end())
        return &it->second;
    const QString code = u"ROUND%1"_s.arg(k);
    Round r;
    r.goods = InsertReturningId(u"INSERT INTO HP (HPBH,HPMC) VALUES (?,?) RETURNING ID"_s, {code, code});
    if (r.goods <= 0
        || !ExecSQLText(u"INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,0,?,1), (?,1,NULL,0), (?,2,NULL,0)"_s,
                        {r.goods, g_m.unit, r.goods, r.goods}))
        return nullptr;
    const QList<qint64> &w = g_m.route;
    r.first = saved(oneLine(DJLB::PurchaseReceipt, r.goods, w[0], 5, 10), true);
    for (int i = 0; r.first > 0 && i < k; ++i) {
        const qint64 from = w[(1 + i) % 3], to = w[(2 + i) % 3];
        const double sl = std::max(0.0, held(from, r.goods)) + 10;
        if (saved(oneLine(DJLB::Transfer, r.goods, from, sl, 0, to), true) <= 0) {
            std::fprintf(stderr, "transfer %d of the round of %d refused\n", i + 1, k);
            return nullptr;
        }
    }
    // The last transfer's source is short 10: the receipt fills it and holds the rest.
    const qint64 lastFrom = w[k % 3];
    r.filling = saved(oneLine(DJLB::PurchaseReceipt, r.goods, lastFrom, 20, 12), false);
    r.place = WholeNumber(SqlScalar(u"SELECT SHXH FROM DJ WHERE ID=?"_s, {r.first}));
    if (r.first <= 0 || r.filling <= 0 || r.place <= 0)
        return nullptr;
    return &(g_rounds[k] = r);
}

void fillingReceipt(benchmark::State &state)
{
    const Round *r = roundOf(int(state.range(0)));
    if (!r) {
        state.SkipWithError("the round could not be made");
        return;
    }
    for (auto _ : state) {
        if (!DocumentStore::audit(r->filling).ok()) {
            state.SkipWithError("audit failed");
            break;
        }
        state.PauseTiming();
        const bool back = DocumentStore::unaudit(r->filling).ok();
        state.ResumeTiming();
        if (!back) {
            state.SkipWithError("un-audit failed");
            break;
        }
    }
}

void unauditFirst(benchmark::State &state)
{
    const Round *r = roundOf(int(state.range(0)));
    if (!r || (SqlScalar(u"SELECT SH FROM DJ WHERE ID=?"_s, {r->filling}).toInt() == 0
               && !DocumentStore::audit(r->filling).ok())) {
        state.SkipWithError("the round could not be made");
        return;
    }
    double price = 10;
    TimeUnaudits(state, r->first, [&] { return PutBackAtPlace(r->first, r->place, price); });
    state.counters["lines"] = double(state.range(0) + 2);
}

// The pass alone over the round's lines as they stand (read once), from the first line.
void pass(benchmark::State &state)
{
    const Round *r = roundOf(int(state.range(0)));
    if (!r) {
        state.SkipWithError("the round could not be made");
        return;
    }
    QList<BookLine> lines;
    for (const SqlRows::Row row : SqlRowsOf(u"SELECT %1 FROM DJL L WHERE L.HPID=? AND L.SHXH IS NOT NULL ORDER BY L.SHXH, L.ID"_s
                                                .arg(books::SlottedColumnsSql(u"L"_s)),
                                            {r->goods}))
        lines << books::PostedLineOf(row, 1.0).book;  // one unit, the base
    BookStart start;
    start.from = start.changedFrom = lines.isEmpty() ? 0 : lines.first().place;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBook(lines, start));
    state.counters["lines"] = double(lines.size());
}

// Keeps each benchmark's mean time per K, for the slopes.
class SlopeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<int, double>> seconds;  // benchmark -> K -> seconds
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean"))
                continue;
            const std::string name = r.run_name.function_name;
            const int k = std::stoi(r.run_name.args);
            seconds[name][k] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The least-squares slope of log(time) over log(K), and between each K and the next.
void printSlopes(const std::map<std::string, std::map<int, double>> &seconds)
{
    for (const auto &[name, byK] : seconds) {
        if (byK.size() < 2)
            continue;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        QStringList steps;
        std::optional<std::pair<int, double>> before;
        for (const auto &[k, t] : byK) {
            const double x = std::log(double(k)), y = std::log(t);
            sx += x, sy += y, sxx += x * x, sxy += x * y;
            if (before)
                steps << u"%1->%2: %3"_s.arg(before->first).arg(k).arg(
                    std::log(t / before->second) / std::log(double(k) / before->first), 0, 'f', 2);
            before = std::pair(k, t);
        }
        const double n = double(byK.size());
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        std::printf("%s: log-log slope %.2f over K (%s)\n", name.c_str(), slope, qPrintable(steps.join(u", "_s)));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetCoreMessageHandler([](const QString &t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
    BenchDb db;
    db.file = u"bench-rounds.db"_s;
    db.dbName = u"kalmor_rounds"_s;
    QList<int> rounds{10, 100, 1000, 3000};
    int iterations = 5;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == "--engine"_L1) {
            if (!ParseEngineArg(v, db))
                return 2;
            ++i;
        } else if (a == "--file"_L1) db.file = v, ++i;
        else if (a == "--pg"_L1) db.server = v, db.pg = true, ++i;
        else if (a == "--db"_L1) db.dbName = v, ++i;
        else if (a == "--iterations"_L1) iterations = v.toInt(), ++i;
        else if (a == "--rounds"_L1) {
            rounds.clear();
            for (const QString &k : v.split(u','))
                rounds << k.toInt();
            ++i;
        } else rest.push_back(argv[i]);
    }
    if (!CreateBenchDatabase(db) || !masters()) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    for (const int k : std::as_const(rounds)) {
        // Made before anything is timed, in the order of K.
        if (!roundOf(k)) {
            std::fprintf(stderr, "the round of %d could not be made\n", k);
            return 1;
        }
    }
    if (db.pg)
        SqlScalar(u"ANALYZE"_s);
    for (const auto &[name, fn] : {std::pair{"FillingReceipt", &fillingReceipt}, std::pair{"UnauditFirst", &unauditFirst}}) {
        auto *b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
        for (const int k : std::as_const(rounds))
            b->Arg(k);
    }
    auto *p = benchmark::RegisterBenchmark("Pass", pass)->Unit(benchmark::kMillisecond);
    for (const int k : std::as_const(rounds))
        p->Arg(k);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    SlopeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSlopes(reporter.seconds);
    CloseDatabase();
    benchmark::Shutdown();
    return 0;
}
