// Dated reports on a book of any size: every list, line detail and summary with a date range
// ("时间范围") that the navigation window opens (and the line details their summaries open), for
// one day and for one month. For each, three figures:
//   window  "查询" through the first paint of the grid and its footer;
//   engine  the window's statement, run by the engine's thinnest client (EngineFloor.h);
//   index   the same rows asked the plain way (the condition written on the headers) and read
//           through the index of headers by category and date (IX_DJ_DJLB_DJRQ_SH_ZDBH): SQLite
//           made to use it (INDEXED BY), psql with sequential scans off. The floor.
// A dated report should cost what its rows cost, however long the book: run it on books of
// several sizes and compare. The table at the end gives the medians and engine / index per window.
//
//   bench_dated [--engine sqlite|pg] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//               [--lines N] [--years N] [--reuse] [--windows REGEX] [--min-time S] [--plans]
//               [google benchmark options]
//
// The book is written or reused as BulkBookMain.h says. The day is the 15th of the last whole
// month, the month that month. --windows keeps the windows whose class name matches; --min-time
// is how long each figure is taken for (default 0.2 s; psql runs each floor 15 times);
// --plans prints the plan the engine chose for each window's day and month.
#include "BulkBookMain.h"
#include "EngineFloor.h"

#include "accounts/RegisterAccounts.h"
#include "core/db/Catalogue.h"
#include "core/db/Dialect.h"
#include "core/db/Formats.h"
#include "inventory/RegisterInventory.h"
#include "inventory/RegisterStockReports.h"
#include "purchasing/RegisterPurchasing.h"
#include "sales/RegisterSales.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/ReportFilterPanel.h"
#include "ui/ReportWindow.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>

using namespace kalmor;
using namespace kalmor::bench;
using namespace Qt::StringLiterals;

namespace {

struct Dated {
    QString cls, caption;
};

QList<Dated> g_windows;
const QString kDateIndex = u"IX_DJ_DJLB_DJRQ_SH_ZDBH"_s;

// A report window of the class as the navigation window (or a summary's 明细) opens it.
std::unique_ptr<ui::ReportWindow> open(const QString &cls)
{
    QWidget *w = ui::RegisteredKind(cls) == ui::WindowKind::Report
                     ? ui::CreateReportWindow(cls, nullptr, ui::ReportArgs::CurrentMonth())
                     : ui::CreateRegisteredWindow(cls, nullptr);
    auto *r = qobject_cast<ui::ReportWindow *>(w);
    if (!r)
        delete w;
    return std::unique_ptr<ui::ReportWindow>(r);
}

// Every window with a date range, in the navigation window's order.
QList<Dated> datedWindows(const QRegularExpression &keep)
{
    QList<Dated> out;
    QStringList seen;
    std::function<void(const QString &)> consider = [&](const QString &cls) {
        if (seen.contains(cls) || !keep.match(cls).hasMatch())
            return;
        seen << cls;
        const std::unique_ptr<ui::ReportWindow> w = open(cls);
        if (!w || !w->cxCheckBox1)
            return;
        out << Dated{cls, w->windowTitle()};
        if (!w->kind().drill.detailClass.isEmpty())
            consider(w->kind().drill.detailClass);
    };
    for (const NavButton &b : NavButtons())
        if (b.mode == OpenMode::SingleInstance || b.mode == OpenMode::NewReport)
            consider(b.window);
    return out;
}

QDate dayAsked() { return MonthBegin(QDate::currentDate().addMonths(-1)).addDays(14); }

void setRange(ui::ReportWindow *w, bool day)
{
    const QDate d = dayAsked();
    w->cxCheckBox1->setChecked(true);
    w->dtBegin->setDate(day ? d : MonthBegin(d));
    w->dtEnd->setDate(day ? d : MonthEnd(d));
}

// The floor's statement: the report's headers asked on the header rows themselves, and on SQLite
// the headers read through the index by category and date.
BoundSql indexStatement(const ui::ReportWindow *w)
{
    ui::ReportKind k = w->kind();
    if (!k.sql.headers.isEmpty()) {
        k.sql.where = k.sql.where.isEmpty() ? k.sql.headers : k.sql.where + u" AND "_s + k.sql.headers;
        k.sql.params += k.sql.headerParams;
        k.sql.headers.clear();
        k.sql.headerParams.clear();
    }
    if (CurrentEngine() == Engine::SQLite) {
        const QString forced = u"DJ D INDEXED BY "_s + kDateIndex + u" "_s;
        k.sql.from.replace(u"DJ D "_s, forced);
        k.sql.text.replace(u"DJ D "_s, forced);
    }
    ui::ReportArgs applied;
    return BuildReportStatement(k.sql, w->selectList(), w->panel->conditions(applied));
}

// The engine's plan of the window's statement for the range.
void printPlan(int index, bool day)
{
    std::unique_ptr<ui::ReportWindow> w = open(g_windows.at(index).cls);
    setRange(w.get(), day);
    const BoundSql s = w->statement();
    const bool pg = CurrentEngine() == Engine::Postgres;
    QSqlQuery q(Db());
    if (!ExecQuiet(q, (pg ? u"EXPLAIN "_s : u"EXPLAIN QUERY PLAN "_s) + s.sql, s.params))
        return;
    std::printf("%s %s:\n", qPrintable(g_windows.at(index).cls), day ? "day" : "month");
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(pg ? 0 : 3).toString()));
}

enum class Measure { Window, Engine, Index };

const char *const kMeasure[] = {"window", "engine", "index"};

std::string nameOf(int i, bool day, Measure m)
{
    return g_windows.at(i).cls.toStdString() + (day ? "/day/" : "/month/") + kMeasure[int(m)];
}

// Each run's time in ms and the rows read, by benchmark: the table takes the median, which a
// busy machine's stalls move less than the mean.
struct Figure {
    std::vector<double> ms;
    double rows = -1;
};
std::map<std::string, Figure> g_figures;

void dated(benchmark::State &state, int index, bool day, Measure m)
{
    std::unique_ptr<ui::ReportWindow> w = open(g_windows.at(index).cls);
    w->resize(1280, 800);
    w->show();
    setRange(w.get(), day);
    Figure &f = g_figures[nameOf(index, day, m)];
    f.ms.clear();
    QElapsedTimer t;
    if (m == Measure::Window) {
        for (auto _ : state) {
            t.start();
            w->btnCXClick();
            w->cxGrid1DBTableView1->grab();
            f.ms.push_back(t.nsecsElapsed() / 1e6);
        }
        f.rows = w->cxGrid1DBTableView1->model()->rows();
        state.counters["rows"] = f.rows;
        return;
    }
    const BoundSql s = m == Measure::Engine ? w->statement() : indexStatement(w.get());
    if (CurrentEngine() == Engine::Postgres) {
        QStringList settings = Dialect::sessionSettings(Engine::Postgres);
        if (m == Measure::Index)
            settings << u"SET enable_seqscan = off"_s;
        const std::vector<double> times = PsqlTimings(s, int(state.max_iterations), settings);
        size_t i = 0;
        for (auto _ : state) {
            if (i >= times.size()) {
                state.SkipWithError("psql did not run the statement");
                f.ms.clear();
                break;
            }
            state.SetIterationTime(times[i]);
            f.ms.push_back(times[i++] * 1000);
        }
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        t.start();
        rows = EngineFloorRows(s);
        f.ms.push_back(t.nsecsElapsed() / 1e6);
    }
    if (rows < 0) {
        state.SkipWithError("the engine found no plan (or the statement failed)");
        f.ms.clear();
    }
    f.rows = double(rows);
    state.counters["rows"] = f.rows;
}

// The median of a benchmark's runs in ms, -1 when it did not run.
double median(const std::string &name)
{
    const auto it = g_figures.find(name);
    if (it == g_figures.end() || it->second.ms.empty())
        return -1;
    std::vector<double> v = it->second.ms;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QString only = u"."_s;
    double minTime = 0.2;
    bool plans = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--windows" && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--plans")
            plans = true;
        else if (QByteArray(argv[i]) == "--min-time" && i + 1 < argc)
            minTime = QByteArray(argv[++i]).toDouble();
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    BulkBench bench(n, args.data());
    if (!bench.ok)
        return 1;
    RegisterPurchasingWindows();
    RegisterSalesWindows();
    RegisterInventoryWindows();
    RegisterStockReports();
    RegisterAccountsWindows();
    g_windows = datedWindows(QRegularExpression(only));
    if (plans)
        for (int i = 0; i < g_windows.size(); ++i)
            for (const bool day : {true, false})
                printPlan(i, day);
    const bool pg = CurrentEngine() == Engine::Postgres;
    for (int i = 0; i < g_windows.size(); ++i)
        for (const bool day : {true, false})
            for (const Measure m : {Measure::Window, Measure::Engine, Measure::Index}) {
                auto *b = benchmark::RegisterBenchmark(nameOf(i, day, m).c_str(), dated, i, day, m)
                              ->Unit(benchmark::kMillisecond);
                if (pg && m != Measure::Window)
                    b->UseManualTime()->Iterations(15);
                else
                    b->UseRealTime()->MinTime(minTime);
            }
    bench.runBenchmarks();

    const qint64 headers = SqlScalar(u"SELECT COUNT(*) FROM DJ"_s).toLongLong();
    std::printf("\n%lld document rows (DJ), day %s; medians of the runs, ms\n", headers,
                qPrintable(dayAsked().toString(Qt::ISODate)));
    std::printf("%-16s %-22s %5s %8s %8s %8s %7s   %5s %8s %8s %8s %7s\n", "window", "caption", "day:", "window",
                "engine", "index", "ratio", "month", "window", "engine", "index", "ratio");
    for (int i = 0; i < g_windows.size(); ++i) {
        std::printf("%-16s %-22s", qPrintable(g_windows.at(i).cls), qPrintable(g_windows.at(i).caption));
        for (const bool day : {true, false}) {
            const double w = median(nameOf(i, day, Measure::Window)), e = median(nameOf(i, day, Measure::Engine)),
                         x = median(nameOf(i, day, Measure::Index));
            std::printf(" %5.0f %8.2f %8.2f %8.2f", g_figures[nameOf(i, day, Measure::Window)].rows, w, e, x);
            if (e > 0 && x > 0)
                std::printf(" %6.2fx", e / x);
            else
                std::printf(" %7s", "-");
            std::printf("  ");
        }
        std::printf("\n");
    }
    return 0;
}
