// The purchase and sales lists, line details, summaries and the employee performance, and the
// stock reports on a large book: for each window, a month and the whole history (the ledger: of
// one goods), from 查询 through the first paint of the grid with its footer; the current stock and
// the alarm queries, over 10,000 goods in 5 warehouses with a limit on each; the memory a
// whole-history line detail holds and the plan of its statement; and, beside each whole-history
// line detail, beside 职员业绩统计, the four summaries of receipts and sales and 库存汇总表, its
// floor ("/floor": the same statement read by the engine's thinnest client).
//
//   bench_reports [--engine sqlite|pg] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//                 [--lines N] [--years N] [--reuse] [google benchmark options]
//
// The book is written or reused as BulkBookMain.h says. A month is the last whole calendar month.
#include "BulkBookMain.h"
#include "EngineFloor.h"

#include "core/db/Dialect.h"
#include "core/db/Formats.h"
#include "inventory/StockReports.h"
#include "purchasing/uGYSJDDHZ.h"
#include "purchasing/uGYSJHDHZ.h"
#include "purchasing/uHPJDDHZ.h"
#include "purchasing/uHPJHDHZ.h"
#include "purchasing/uJDDCX.h"
#include "purchasing/uJDDMX.h"
#include "purchasing/uJHDCX.h"
#include "purchasing/uJHDMX.h"
#include "purchasing/uJTDCX.h"
#include "sales/uHPXDDHZ.h"
#include "sales/uHPXSDHZ.h"
#include "sales/uKHXDDHZ.h"
#include "sales/uKHXSDHZ.h"
#include "sales/uXDDCX.h"
#include "sales/uXDDMX.h"
#include "sales/uXSDCX.h"
#include "sales/uXSDMX.h"
#include "sales/uXTDCX.h"
#include "sales/uXTDMX.h"
#include "sales/uZYYJTJ.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <regex>

using namespace kalmor;
using namespace kalmor::bench;
using namespace Qt::StringLiterals;

namespace {

struct Window {
    const char *name;
    std::function<ui::ReportWindow *()> open;
    bool heavy = false;    // a whole history of lines: timed a few times, not for a second
    bool floored = false;  // over the whole history timed beside its floor, both read once before
};

qint64 g_ledgerGoods = 0;  // the goods of the ledger: the one with the most lines

ui::ReportArgs ofGoods(qint64 goods)
{
    ui::ReportArgs a = ui::ReportArgs::CurrentMonth();
    a.iHPID = int(goods);
    return a;
}

ui::ReportArgs returns()
{
    ui::ReportArgs a = ui::ReportArgs::CurrentMonth();
    a.iDJLB = 6;
    return a;
}

const QList<Window> &windows()
{
    static const QList<Window> w{
        {"JDDCX", [] { return new TfrmJDDCX(nullptr); }},
        {"JHDCX", [] { return new TfrmJHDCX(nullptr); }},
        {"JTDCX", [] { return new TfrmJTDCX(nullptr); }},
        {"XDDCX", [] { return new TfrmXDDCX(nullptr); }},
        {"XSDCX", [] { return new TfrmXSDCX(nullptr); }},
        {"XTDCX", [] { return new TfrmXTDCX(nullptr); }},
        {"JDDMX", [] { return new TfrmJDDMX(nullptr, ui::ReportArgs::CurrentMonth()); }, true},
        {"JHDMX", [] { return new TfrmJHDMX(nullptr, ui::ReportArgs::CurrentMonth()); }, true},
        {"XDDMX", [] { return new TfrmXDDMX(nullptr, ui::ReportArgs::CurrentMonth()); }, true},
        {"XSDMX", [] { return new TfrmXSDMX(nullptr, ui::ReportArgs::CurrentMonth()); }, true},
        {"XTDMX", [] { return new TfrmXTDMX(nullptr, returns()); }, true},
        {"HPJDDHZ", [] { return new TfrmHPJDDHZ(nullptr); }},
        {"GYSJDDHZ", [] { return new TfrmGYSJDDHZ(nullptr); }},
        {"HPJHDHZ", [] { return new TfrmHPJHDHZ(nullptr); }, false, true},
        {"GYSJHDHZ", [] { return new TfrmGYSJHDHZ(nullptr); }, false, true},
        {"HPXDDHZ", [] { return new TfrmHPXDDHZ(nullptr); }},
        {"KHXDDHZ", [] { return new TfrmKHXDDHZ(nullptr); }},
        {"HPXSDHZ", [] { return new TfrmHPXSDHZ(nullptr); }, false, true},
        {"KHXSDHZ", [] { return new TfrmKHXSDHZ(nullptr); }, false, true},
        {"ZYYJTJ", [] { return new TfrmZYYJTJ(nullptr); }, false, true},
        {"KCHZ", [] { return new ui::ReportWindow(KCHZKind(), nullptr); }},
        {"KCMX-goods", [] { return new ui::ReportWindow(KCMXKind(), nullptr, ofGoods(g_ledgerGoods)); }},
        {"KCCX", [] { return new ui::ReportWindow(KCCXKind(), nullptr); }},
        {"KCZCBJCX", [] { return new ui::ReportWindow(KCZCBJCXKind(), nullptr); }},
        {"KCFCBJCX", [] { return new ui::ReportWindow(KCFCBJCXKind(), nullptr); }},
    };
    return w;
}

double residentMB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The window's filters for a range: the last whole month, or every date.
void setRange(ui::ReportWindow *w, bool history)
{
    if (!w->cxCheckBox1)
        return;
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    w->cxCheckBox1->setChecked(!history);
    w->dtBegin->setDate(MonthBegin(lastMonth));
    w->dtEnd->setDate(MonthEnd(lastMonth));
}

// 查询 through the first paint of the grid and its footer.
void queryAndPaint(ui::ReportWindow *w)
{
    w->btnCXClick();
    w->cxGrid1DBTableView1->grab();
}

void report(benchmark::State &state, int index, bool history)
{
    std::unique_ptr<ui::ReportWindow> w(windows().at(index).open());
    w->resize(1280, 800);
    w->show();
    setRange(w.get(), history);
    // A window timed beside its floor starts, as its floor does, on pages already read once.
    if (windows().at(index).floored)
        queryAndPaint(w.get());
    for (auto _ : state)
        queryAndPaint(w.get());
    state.counters["rows"] = w->cxGrid1DBTableView1->model()->rows();
}

// The floor of a window over the whole history: its statement, as the window builds it, stepped
// by SQLite alone, or run by psql with `settings` first (EngineFloor.h).
void floorRuns(benchmark::State &state, int index, const QStringList &settings)
{
    std::unique_ptr<ui::ReportWindow> w(windows().at(index).open());
    setRange(w.get(), true);
    const BoundSql s = w->statement();
    const bool warm = windows().at(index).floored;
    if (CurrentEngine() == Engine::Postgres) {
        const std::vector<double> times = PsqlTimings(s, int(state.max_iterations) + (warm ? 1 : 0), settings);
        size_t i = warm ? 1 : 0;
        for (auto _ : state) {
            if (i >= times.size()) {
                state.SkipWithError("psql did not run the statement");
                break;
            }
            state.SetIterationTime(times[i++]);
        }
        return;
    }
    qint64 rows = warm ? EngineFloorRows(s) : 0;
    for (auto _ : state)
        rows = EngineFloorRows(s);
    if (rows < 0)
        state.SkipWithError("the statement failed");
    state.counters["rows"] = double(rows);
}

// The floor of a whole-history line detail (or of a summary timed beside its floor), psql's
// session set as the program sets its own: planned alike, the two run the same plan. Without
// the settings psql planned 进货明细表 as a hash join of whole tables and a sort, the program
// as a walk of the headers through the lines' index.
void engineFloor(benchmark::State &state, int index)
{
    floorRuns(state, index, Dialect::sessionSettings(Engine::Postgres));
}

// The window and its floor taken in turns over the whole history, so that a machine shared with
// other work weighs on both alike: each run of the window (查询 through the paint) followed by
// one of the statement alone (SQLite stepping it; psql, one session of its own set as the
// program's, its \timing); their means as counters (ms) and the ratio.
void inTurns(benchmark::State &state, int index)
{
    std::unique_ptr<ui::ReportWindow> w(windows().at(index).open());
    w->resize(1280, 800);
    w->show();
    setRange(w.get(), true);
    queryAndPaint(w.get());  // both on pages read once
    const BoundSql s = w->statement();
    const bool pg = CurrentEngine() == Engine::Postgres;
    std::unique_ptr<PsqlSession> psql;
    if (pg) {
        psql = std::make_unique<PsqlSession>(s, Dialect::sessionSettings(Engine::Postgres));
        psql->run();  // its session too on pages read once, its plan made once
    }
    double windowSeconds = 0, floorSeconds = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        queryAndPaint(w.get());
        windowSeconds += t.nsecsElapsed() / 1e9;
        if (pg) {
            const double once = psql->run();
            if (once < 0) {
                state.SkipWithError("psql did not run the statement");
                break;
            }
            floorSeconds += once;
        } else {
            t.start();
            if (EngineFloorRows(s) < 0) {
                state.SkipWithError("the statement failed");
                break;
            }
            floorSeconds += t.nsecsElapsed() / 1e9;
        }
    }
    const double n = double(state.iterations());
    state.counters["window_ms"] = windowSeconds / n * 1000;
    state.counters["floor_ms"] = floorSeconds / n * 1000;
    state.counters["ratio"] = floorSeconds > 0 ? windowSeconds / floorSeconds : 0;
}

// The floor of 库存汇总表 over the whole history, psql's session set as the program sets its own
// (the server plans parallel workers as it is configured to). Both it and the window run it five
// times, the first on pages their process has not read before. With `serial`, psql plans it
// without parallel workers (PostgreSQL only), as a server set so for busy workstations would.
void summaryFloor(benchmark::State &state, int index, bool serial)
{
    QStringList settings = Dialect::sessionSettings(Engine::Postgres);
    if (serial)
        settings << u"SET max_parallel_workers_per_gather = 0"_s;
    floorRuns(state, index, settings);
}

void registerSummaryFloor(const std::string &name, int index)
{
    const bool pg = CurrentEngine() == Engine::Postgres;
    for (const bool serial : pg ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
        auto *b = benchmark::RegisterBenchmark((name + (serial ? "/floor-serial" : "/floor")).c_str(), summaryFloor,
                                               index, serial)
                      ->Unit(benchmark::kMillisecond)->Iterations(5);
        if (pg)
            b->UseManualTime();
        else
            b->UseRealTime();
    }
}

// The plan the engine chose for a window over the whole history.
void printPlan(int index)
{
    std::unique_ptr<ui::ReportWindow> w(windows().at(index).open());
    setRange(w.get(), true);
    const BoundSql s = w->statement();
    QSqlQuery q(Db());
    const bool pg = CurrentEngine() == Engine::Postgres;
    if (!ExecQuiet(q, (pg ? u"EXPLAIN "_s : u"EXPLAIN QUERY PLAN "_s) + s.sql, s.params))
        return;
    std::printf("%s whole history, plan:\n", windows().at(index).name);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(pg ? 0 : 3).toString()));
}

// What a whole-history line detail holds: the resident memory it adds, once loaded.
void detailMemory(int index)
{
    malloc_trim(0);
    const double before = residentMB();
    std::unique_ptr<ui::ReportWindow> w(windows().at(index).open());
    w->show();
    setRange(w.get(), true);
    QElapsedTimer t;
    t.start();
    queryAndPaint(w.get());
    const qint64 ms = t.elapsed();
    malloc_trim(0);
    const ui::GridModel *m = w->cxGrid1DBTableView1->model();
    std::printf("%s whole history: %d rows x %d fields, %lld ms, resident memory +%.0f MB\n", windows().at(index).name,
                m->rows(), int(m->fields().size()), ms, residentMB() - before);
}

// The alarm queries' book: 10,000 goods (the book's and more), a stock row of each in the first
// five warehouses, a whole-stock limit on each goods and a limit on each of the 50,000 stock rows,
// about one in twenty-five reached. Made once; a reused database keeps it.
bool prepareAlarms()
{
    if (SqlScalar(u"SELECT COUNT(*) FROM KCBJ"_s).toLongLong() > 0)
        return true;
    const qint64 have = SqlScalar(u"SELECT COUNT(*) FROM HP"_s).toLongLong();
    for (qint64 i = have; i < 10000; ++i)
        if (InsertReturningId(u"INSERT INTO HP (HPBH,HPMC,FLID) VALUES (?,?,1) RETURNING ID"_s,
                              {u"BJ%1"_s.arg(i, 5, 10, QChar(u'0')), u"报警货品%1"_s.arg(i)}) <= 0)
            return false;
    const QString wh = u"(SELECT ID FROM CK ORDER BY ID LIMIT 5)"_s;
    return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL) SELECT C.ID, H.ID, (H.ID*7+C.ID*13) % 200, 0, 0 "
                       "FROM HP H CROSS JOIN CK C WHERE C.ID IN "_s + wh
                       + u" AND NOT EXISTS (SELECT 1 FROM KC K WHERE K.CKID=C.ID AND K.HPID=H.ID)"_s)
           && ExecSQLText(u"INSERT INTO KCBJ (HPID,CKID,DJLB,XX,SX,ZDRID) SELECT H.ID, NULL, 1, 40, 960, 1 FROM HP H"_s)
           && ExecSQLText(u"INSERT INTO KCBJ (HPID,CKID,DJLB,XX,SX,ZDRID) SELECT H.ID, C.ID, 2, 4, 196, 1 "
                          "FROM HP H CROSS JOIN CK C WHERE C.ID IN "_s + wh);
}

}  // namespace

int main(int argc, char **argv)
{
    BulkBench bench(argc, argv);
    if (!bench.ok)
        return 1;
    if (!prepareAlarms()) {
        std::fprintf(stderr, "the alarm limits could not be made\n");
        return 1;
    }
    if (bench.args.db.pg)
        SqlScalar(u"ANALYZE"_s);
    g_ledgerGoods = SqlScalar(u"SELECT HPID FROM DJL WHERE HPID>0 GROUP BY HPID ORDER BY COUNT(*) DESC, HPID LIMIT 1"_s)
                        .toLongLong();

    for (int i = 0; i < windows().size(); ++i) {
        const std::unique_ptr<ui::ReportWindow> probe(windows().at(i).open());
        const bool dated = probe->cxCheckBox1 != nullptr;
        for (const bool history : {false, true}) {
            if (!dated && !history)
                continue;
            const std::string name = std::string(windows().at(i).name) + (history ? (dated ? "/history" : "/all") : "/month");
            auto *b = benchmark::RegisterBenchmark(name.c_str(), report, i, history)->Unit(benchmark::kMillisecond)->UseRealTime();
            // A whole-history line detail is read a few times, not for a second; a summary
            // timed beside its floor as often as the floor.
            if (history && (windows().at(i).heavy || windows().at(i).floored)) {
                const int runs = windows().at(i).heavy ? 3 : 10;
                b->Iterations(runs);
                auto *floor = benchmark::RegisterBenchmark((name + "/floor").c_str(), engineFloor, i)
                                  ->Unit(benchmark::kMillisecond)->Iterations(runs);
                if (CurrentEngine() == Engine::Postgres)
                    floor->UseManualTime();
                else
                    floor->UseRealTime();
                benchmark::RegisterBenchmark((name + "/in-turns").c_str(), inTurns, i)
                    ->Unit(benchmark::kMillisecond)->Iterations(runs)->UseRealTime();
            } else if (history && std::string(windows().at(i).name) == "KCHZ") {
                b->Iterations(5);
                registerSummaryFloor(name, i);
            } else {
                b->MinTime(1);
            }
        }
    }
    bench.runBenchmarks();
    // The memory of the whole-history details the filter chose.
    const std::string filter = benchmark::GetBenchmarkFilter();
    const std::regex chosen(filter.empty() || filter == "all" ? std::string(".") : filter);
    for (int i = 0; i < windows().size(); ++i) {
        if (!std::regex_search(std::string(windows().at(i).name) + "/history", chosen))
            continue;
        if (windows().at(i).heavy)
            detailMemory(i);
        if (windows().at(i).heavy || windows().at(i).floored)
            printPlan(i);
    }
    return 0;
}
