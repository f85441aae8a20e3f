#pragma once
// Corrections in the middle of the order, for the bookkeeping benchmark (bench_books): a goods
// item of its own with an early receipt and `later` lines after it (documents of 20 lines of one
// unit each, receipts and sales in turn, the stock never below 0), the receipt un-audited or saved
// again with another price; either costs every later line again.
//
// Beside the store's un-audit, its floors: the same un-audit as a careful hand-written program
// does it, its statements prepared once and bound per run, in one transaction: the header claimed
// and taken out of the order, its line's place cleared, the supplier's payable taken back; the
// later lines of the goods read in one statement and costed forward as the rule costs them on a
// book that never goes below 0 (a plain moving average: a receipt at its amount, a sale at the
// average, the last units at what is left), and the stock row written. The floor re-posts the
// lines: every later line's cost written, one statement each. The stricter floor writes only the
// costs that changed, as the store does (about half of them here: the sales). On PostgreSQL the
// floors are a C client that pipelines the same work in two round trips and writes all the costs
// in one statement (PgFloor::unauditPipelined). The three are taken in turns
// (UnauditInTurns_*), each put back after it, untimed.
#include "BenchDatabase.h"
#include "BookGenerator.h"
#include "PgFloor.h"
#include "StoreTiming.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <ctime>
#include <map>

namespace kalmor::bench {

// The processor time this thread has taken, in seconds.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Correction {
    qint64 receipt = 0, place = 0, goods = 0, warehouse = 0;
};

inline DocLine UnitLine(int djlb, qint64 goods, qint64 wh, qint64 unit, double qty, double price)
{
    DocLine l;
    l.DJLB = djlb;
    l.HPID = goods;
    l.CKID = wh;
    l.DWID = unit;
    l.SL = qty;
    l.DJ = l.ZHDJ = l.HSDJ = price;
    l.JE = Round4(qty * price);
    l.ZHJE = l.JSHJ = l.CBJE = *l.JE;
    l.ZK = 1;
    return l;
}

// The books of a correction with `later` lines after its receipt, made once per run (`tag`
// names the run: its goods code).
inline std::optional<Correction> CorrectionBooks(BookGenerator &g, int later, qint64 tag)
{
    static std::map<int, Correction> made;
    if (const auto it = made.find(later); it != made.end())
        return it->second;
    const qint64 wh = g.warehouses.first(), unit = g.units.value(g.goods.first()).first().first;
    const QString code = QStringLiteral("CORR%1_%2").arg(later).arg(tag);
    const qint64 goods = InsertReturningId(QStringLiteral("INSERT INTO HP (HPBH,HPMC) VALUES (?,?) RETURNING ID"), {code, code});
    if (goods <= 0
        || !ExecSQLText(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,0,?,1), (?,1,NULL,0), (?,2,NULL,0)"),
                        {goods, unit, goods, goods}))
        return std::nullopt;
    const auto save = [&](int djlb, int lines, double qty, double price) -> qint64 {
        Document d;
        d.header.DJLB = djlb;
        d.header.DWID = djlb == 2 ? g.suppliers.first() : g.customers.first();
        d.header.DJRQ = QDate::currentDate();
        d.header.YY = djlb == 2 ? QStringLiteral("应付") : QStringLiteral("应收");
        for (int i = 0; i < lines; ++i)
            d.lines << UnitLine(djlb, goods, wh, unit, qty, price);
        const StoreResult r = DocumentStore::save(d, true);
        return r.ok() ? r.id : 0;
    };
    Correction c;
    c.goods = goods;
    c.warehouse = wh;
    c.receipt = save(2, 1, 20, 10);
    for (int k = 0; c.receipt > 0 && k < later / 20; ++k)
        if (save(k % 2 ? 5 : 2, 20, 1, 10 + k % 7) <= 0)
            return std::nullopt;
    c.place = SqlScalar(QStringLiteral("SELECT SHXH FROM DJ WHERE ID=?"), {c.receipt}).toLongLong();
    if (c.receipt <= 0 || c.place <= 0)
        return std::nullopt;
    made[later] = c;
    return c;
}

// Un-auditing the early receipt (put back after each), or saving it again with another price.
inline void CorrectionBench(benchmark::State &state, BookGenerator &g, qint64 tag, int later, bool unaudit)
{
    const std::optional<Correction> c = CorrectionBooks(g, later, tag);
    if (!c) {
        state.SkipWithError("the books could not be made");
        return;
    }
    double price = 10;
    if (unaudit) {
        TimeUnaudits(state, c->receipt, [&] { return PutBackAtPlace(c->receipt, c->place, price); });
        return;
    }
    for (auto _ : state)
        if (!SaveAgainWithOtherPrice(c->receipt, price)) {
            state.SkipWithError("save failed");
            break;
        }
}

// The statements one un-audit of the early receipt runs, each with the time to the next (a
// batch runs one statement at a time while they are listed), the receipt put back after it.
inline void ListUnauditStatements(BookGenerator &g, qint64 tag, int later)
{
    const std::optional<Correction> c = CorrectionBooks(g, later, tag);
    if (!c)
        return;
    const StatementLog log = RecordStatements([&] { return DocumentStore::unaudit(c->receipt).ok(); });
    std::printf("Un-audit of a receipt before %d lines: %lld statements%s\n", later, qint64(log.sql.size()),
                log.ok ? "" : " (failed)");
    log.print(110);
    double price = 10;
    if (log.ok)
        PutBackAtPlace(c->receipt, c->place, price);
}

// The later lines of the goods costed forward as the rule costs them on a book that never goes
// below 0 (a plain moving average: a receipt at its amount, a sale at the average, the last units
// at what is left), from the stock row as it stands (`q`, `v`) less them and the receipt (`ownQ`,
// `ownV`): the costs to write (`everyLine`: every later line's, else only those that changed) and
// the stock row after them.
struct LaterLine {
    qint64 id;
    bool in;
    double n, cost;
};
inline PgFloor::UnauditWrite CostForward(double q, double v, double ownQ, double ownV, const std::vector<LaterLine> &lines,
                                         bool everyLine)
{
    for (const LaterLine &l : lines) {  // the row as it stood before them
        q -= l.in ? l.n : -l.n;
        v -= l.in ? l.cost : -l.cost;
    }
    q = Round4(q - ownQ);  // and without the receipt
    v = Round2(v - ownV);
    PgFloor::UnauditWrite w;
    for (const LaterLine &l : lines) {
        if (l.in) {
            q = Round4(q + l.n), v = Round2(v + l.cost);
            continue;
        }
        const double cost = Round4(l.n) < Round4(q) ? Round2(v * l.n / q) : v;
        q = Round4(q - l.n), v = Round2(v - cost);
        if (everyLine || Round2(cost) != Round2(l.cost))
            w.costs.emplace_back(l.id, cost);
    }
    w.q = q, w.v = v;
    return w;
}

// The floor's statements, prepared once on the program's connection.
class UnauditFloor {
public:
    bool prepare()
    {
        return prep(m_header, QStringLiteral("SELECT ZDBH, DWID, WJSJE, SHXH FROM DJ WHERE ID=?"))
            && prep(m_claim, QStringLiteral("UPDATE DJ SET SH=0, SHXH=NULL WHERE ID=? AND SH<>0"))
            && prep(m_own, QStringLiteral("SELECT HPID, CKID, SL, CBJE FROM DJL WHERE ZDBH=?"))
            && prep(m_unplace, QStringLiteral("UPDATE DJL SET SHXH=NULL WHERE ZDBH=?"))
            && prep(m_payable, QStringLiteral("UPDATE WLDWZ SET YSYF=ROUND(COALESCE(YSYF,0)-?,4) WHERE DWID=?"))
            && prep(m_stock, QStringLiteral("SELECT SL, JE FROM KC WHERE CKID=? AND HPID=?"))
            && prep(m_later, QStringLiteral("SELECT ID, DJLB, SL, CBJE FROM DJL WHERE HPID=? AND SHXH>? ORDER BY SHXH, ID"))
            && prep(m_cost, QStringLiteral("UPDATE DJL SET CBJE=? WHERE ID=?"))
            && prep(m_row, QStringLiteral("UPDATE KC SET SL=?, JE=? WHERE CKID=? AND HPID=?"));
    }

    // `everyLine`: every later line's cost is written (a re-posting of the lines); else only those
    // whose cost changed, as the store writes them (the stricter floor).
    explicit UnauditFloor(bool everyLine) : m_everyLine(everyLine) {}

    // Un-audits the receipt `id` (one line, of one goods item in one warehouse, in base units):
    // the lines whose cost was written in `written`.
    bool unaudit(qint64 id, int &written)
    {
        Transaction tr;
        if (!run(m_header, {id}) || !m_header.next())
            return false;
        const QString zdbh = m_header.value(0).toString();
        const qint64 partner = m_header.value(1).toLongLong(), place = m_header.value(3).toLongLong();
        const double payable = Num(m_header.value(2));
        m_header.finish();
        if (!run(m_claim, {id}) || m_claim.numRowsAffected() != 1 || !run(m_own, {zdbh}) || !m_own.next())
            return false;
        const qint64 goods = m_own.value(0).toLongLong(), wh = m_own.value(1).toLongLong();
        const double ownQ = Num(m_own.value(2)), ownV = Num(m_own.value(3));
        m_own.finish();
        if (!run(m_unplace, {zdbh}) || !run(m_payable, {payable, partner}) || !run(m_stock, {wh, goods}) || !m_stock.next())
            return false;
        const double q = Num(m_stock.value(0)), v = Num(m_stock.value(1));
        m_stock.finish();
        std::vector<LaterLine> lines;
        if (!run(m_later, {goods, place}))
            return false;
        while (m_later.next())
            lines.push_back({m_later.value(0).toLongLong(), StockKindOf(m_later.value(1).toInt()).move == StockMove::In,
                             Num(m_later.value(2)), Num(m_later.value(3))});
        m_later.finish();
        const PgFloor::UnauditWrite w = CostForward(q, v, ownQ, ownV, lines, m_everyLine);
        written = int(w.costs.size());
        for (const auto &[line, cost] : w.costs)
            if (!run(m_cost, {cost, line}))
                return false;
        return run(m_row, {w.q, w.v, wh, goods}) && tr.commit();
    }

private:
    static bool prep(QSqlQuery &q, const QString &sql) { return PrepareFloorStatement(q, sql); }
    static bool run(QSqlQuery &q, const Params &values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(int(i), values.at(i));
        if (q.exec())
            return true;
        std::fprintf(stderr, "floor statement failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }

    bool m_everyLine = true;
    QSqlQuery m_header, m_claim, m_own, m_unplace, m_payable, m_stock, m_later, m_cost, m_row;
};

// The store's un-audit and its two floors' in turns (each run of the three starting one further
// on): the time reported is the store's; the counters give the means, the ratio to the floor that
// writes every later line's cost (`ratio`) and to the one that writes only the changed costs
// (`ratio_changed`), the lines whose cost the latter wrote, and the ratios of processor time.
inline void UnauditInTurns(benchmark::State &state, BookGenerator &g, qint64 tag, int later, const BenchDb *db)
{
    const std::optional<Correction> c = CorrectionBooks(g, later, tag);
    // On PostgreSQL the floors are a C client of their own, pipelined, writing the costs in one
    // statement; on SQLite (no round trips) the kept statements of the program's connection.
    UnauditFloor every(true), changedOnly(false);
    PgFloor pg;
    const bool onPg = db && db->pg;
    if (!c || (onPg ? !pg.open(db->server, db->dbName) || !pg.prepareUnaudit() : !every.prepare() || !changedOnly.prepare())) {
        state.SkipWithError("the books could not be made");
        return;
    }
    const auto floorUnaudit = [&](bool everyLine, int &changed) {
        if (!onPg)
            return (everyLine ? every : changedOnly).unaudit(c->receipt, changed);
        return pg.unauditPipelined(c->receipt, [everyLine](const PgFloor::UnauditRead &r) {
            std::vector<LaterLine> lines;
            lines.reserve(r.later.size());
            for (const auto &[id, djlb, n, cost] : r.later)
                lines.push_back({id, StockKindOf(djlb).move == StockMove::In, n, cost});
            return CostForward(r.stockQ, r.stockV, r.ownQ, r.ownV, lines, everyLine);
        }, changed);
    };
    double price = 10, sum[3] = {0, 0, 0}, cpu[3] = {0, 0, 0}, written = 0;  // store, every line, changed only
    qint64 runs = 0;
    for (auto _ : state) {
        double took[3] = {0, 0, 0};
        for (int turn = 0; turn < 3; ++turn) {
            const int who = int((turn + runs) % 3);
            QElapsedTimer t;
            t.start();
            const double cpuFrom = ThreadCpuSeconds();
            int changed = 0;
            const bool done = who == 0 ? DocumentStore::unaudit(c->receipt).ok() : floorUnaudit(who == 1, changed);
            took[who] = double(t.nsecsElapsed()) / 1e9;
            cpu[who] += ThreadCpuSeconds() - cpuFrom;
            if (who == 2)
                written += changed;
            if (!done || !PutBackAtPlace(c->receipt, c->place, price)) {
                state.SkipWithError(done ? "the receipt could not be put back" : "un-audit failed");
                return;
            }
        }
        state.SetIterationTime(took[0]);
        for (int i = 0; i < 3; ++i)
            sum[i] += took[i];
        ++runs;
    }
    const auto ms = [&](int i) { return runs ? sum[i] / double(runs) * 1000 : 0.0; };
    state.counters["store_ms"] = ms(0);
    state.counters["floor_ms"] = ms(1);
    state.counters["ratio"] = sum[1] > 0 ? sum[0] / sum[1] : 0.0;
    state.counters["changed_floor_ms"] = ms(2);
    state.counters["ratio_changed"] = sum[2] > 0 ? sum[0] / sum[2] : 0.0;
    state.counters["written"] = runs ? written / double(runs) : 0.0;
    // The program's own processor time (on SQLite the database's work too): steadier than the
    // clock on a machine other work comes and goes on.
    state.counters["cpu_ratio"] = cpu[1] > 0 ? cpu[0] / cpu[1] : 0.0;
    state.counters["cpu_ratio_changed"] = cpu[2] > 0 ? cpu[0] / cpu[2] : 0.0;
}

}  // namespace kalmor::bench
