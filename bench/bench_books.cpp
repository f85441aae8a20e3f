// Bookkeeping throughput: generates a database with years of history through the document
// store (left behind for inspection), then measures save-and-audit of a 20-line purchase
// receipt and of a 20-line sale through the store, beside the same rows written as a careful
// hand-written program would: the fewest statements, prepared once and bound per document (the
// floor; for the sale that includes reading the stock rows its cost comes from), and prints the
// ratio. On PostgreSQL the floor runs three times: through the same Qt driver, as a C client
// (libpq) sending the same statements one round trip each, and as that client pipelining them
// (a receipt in one round trip, a sale in two; PgFloor.h). Receipt20 buys random goods, often
// short in the generated book (its receipt then costs again the sales waiting there), and is
// measured beside a second floor that does that too (FloorSQL_Receipt20Filling: the lines that went
// beyond the stock read back and written at their new cost); Receipt20InStock only goods not short
// in the warehouse, the everyday receipt. A network's round
// trip is measured through bench/delay_proxy (--pg 127.0.0.1:PROXY_PORT:postgres).
//
//   bench_books [--engine sqlite|pg|postgresql] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]
//               [--goods N] [--partners N] [--docs N] [--years N] [--reuse] [google benchmark options]
//   bench_books ... --workstations 1,4,8 [--seconds S] [--ws-own-warehouse] [--ws-days-from D]
//   bench_books ... --statements    (lists the statements one save and audit runs)
//
// Beside them, corrections in the middle of the order: an early receipt of a goods item with
// 1,000 and 10,000 later lines of that goods (receipts and sales), un-audited, and saved again
// with another price: every later line is costed again; the un-audit also in turns with its floor
// (BookCorrections.h).
//
// SQLite writes PATH (default bench-books.db); PostgreSQL (re)creates database NAME (default
// kalmor_bench) on the server. --reuse measures again on a database generated before. Each
// benchmark saving documents starts from the book as it was before the first of them, kept aside
// beside it meanwhile (PATH.kept, or database NAME_kept).
// --workstations measures, instead of the single-workstation benchmarks, that many workstations
// (separate processes) saving receipts at once for S seconds each (default 10), one line per
// count: documents per second in total and the actions run again after a clash; on PostgreSQL
// each count runs again as C clients writing the floor's statements. The workstations' receipts
// all go to one warehouse, random goods of all, so that saves at the same instant now and then
// move the same stock rows; with --ws-own-warehouse each workstation has a warehouse of its own.
// Each run dates its receipts on a day of its own (a day holds 9,999 numbers), D+1, D+2 ... days
// back: a database reused for several invocations takes a D past the days used before.
#include "BenchDatabase.h"
#include "BenchWorkstations.h"
#include "BookCorrections.h"
#include "BookGenerator.h"
#include "PgFloor.h"

#include "core/db/MessageHook.h"
#include "core/db/PgKept.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <map>

using namespace kalmor;
using namespace kalmor::bench;
using namespace Qt::StringLiterals;

namespace {

BookGenerator *g_gen = nullptr;
int g_floorSerial = 0;
// Days before today the workstations date their receipts: each run of workstations its own day,
// so that no run meets the numbers (at most 9999 receipts a day) or the growing day of another.
int g_wsDay = 0;
// The warehouse of this workstation's receipts (--ws-own-warehouse): -1 for the first, as for all.
int g_wsWarehouse = -1;
const qint64 g_floorRun = QDateTime::currentMSecsSinceEpoch();  // floor numbers of this run

// A floor document number: unique to this process and run.
QString floorNumber() { return u"FL%1_%2_%3"_s.arg(g_floorRun).arg(QCoreApplication::applicationPid()).arg(++g_floorSerial); }

struct Options {
    BenchDb db;
    GenOptions gen;
    bool reuse = false;
};

const BenchDb *g_db = nullptr;
// The book as generated is kept aside before the benchmarks, and every benchmark saving documents
// starts from it (each run of its function: the last is the one measured). Otherwise each met
// what the ones before had left: the receipts of random goods fill the shortages they meet, and
// the floor that fills shortages, measured after the store's receipts and the plain floor's, found
// most of them filled.
bool g_bookKept = false;

bool restoreBook(benchmark::State &state)
{
    if (!g_bookKept || RestoreBenchDatabase(*g_db))
        return true;
    state.SkipWithError("the book kept aside could not be put back");
    return false;
}

// Receipts only of goods the warehouse holds none short of (no sale waiting there to be costed
// again): the everyday receipt, beside the generated book's, which often fills shortages.
bool g_receiptsInStock = false;

// The document a window hands over: 20 lines of goods, one money row, numbers drawn.
Document twentyLines(int djlb)
{
    BookGenerator &g = *g_gen;
    const QDate today = QDate::currentDate().addDays(-g_wsDay);
    Document d = g.document(djlb, today, g.pickOf(djlb == 2 ? g.suppliers : g.customers), 0);
    const qint64 wh = g_wsWarehouse < 0 ? g.warehouses.first() : g.warehouses[g_wsWarehouse % g.warehouses.size()];
    if (djlb == 5) {
        // A shop sells what the warehouse holds: a few base units each of goods with stock there,
        // so the lines cost from stock (a line beyond stock looks up its latest receipt instead,
        // a statement of its own; see the README). Goods without unit slots (a book of
        // bench_reports holds some in stock for its alarm queries) are not sold.
        QList<qint64> held;
        QSqlQuery q;
        if (OpenSQL(q, u"SELECT HPID FROM KC WHERE CKID=? AND SL>=5"_s, {wh}))
            while (q.next())
                if (g.units.contains(q.value(0).toLongLong()))
                    held << q.value(0).toLongLong();
        if (held.size() >= 20) {
            for (int i = 0; i < 20; ++i)
                d.lines << g.line(djlb, held[g.rnd(0, int(held.size()) - 1)], wh, g.rnd(1, 5), 0);
            d.header.YY = u"应收"_s;
            d.moneyRows << BookGenerator::money(Round4(BookGenerator::total(d) / 2));
            return d;
        }
    }
    QSet<qint64> shortHere;
    if (djlb == 2 && g_receiptsInStock) {
        QSqlQuery q;
        if (OpenSQL(q, u"SELECT HPID FROM KC WHERE CKID=? AND SL<0"_s, {wh}))
            while (q.next())
                shortHere << q.value(0).toLongLong();
    }
    while (d.lines.size() < 20) {
        const qint64 goods = g.goods[g.rnd(0, int(g.goods.size()) - 1)];
        if (!shortHere.contains(goods))
            d.lines << g.line(djlb, goods, wh, g.rnd(1, 30));
    }
    d.header.YY = djlb == 2 ? u"应付"_s : u"应收"_s;
    d.moneyRows << BookGenerator::money(Round4(BookGenerator::total(d) / 2));
    return d;
}

void storeSave(benchmark::State &state, int djlb)
{
    if (!restoreBook(state))
        return;
    const bool inStock = std::exchange(g_receiptsInStock, djlb == 2 && state.range(0) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        // The window draws its numbers when it starts the document (新增), not when it saves.
        Document d = twentyLines(djlb);
        state.ResumeTiming();
        const StoreResult r = DocumentStore::save(d, true);
        if (!r.ok()) {
            std::fprintf(stderr, "store refused (%d): %s\n", int(r.status), qPrintable(r.refusal.messages.join(u"; "_s)));
            state.SkipWithError("save failed");
            break;
        }
    }
    g_receiptsInStock = inStock;
    state.counters["docs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same rows as a careful hand-written program writes them: the fewest statements (header,
// lines, money row, one stock upsert per line, the tracking row, the balance upsert; for the sale
// the stock rows its costs come from, read in one statement), each prepared once for the run and
// bound per document, in one transaction; nothing else read back.
struct FloorStatements {
    QSqlQuery header, line, money, stock, track, balance, stockRead, shortLines, lineCost;

    static bool prepare(QSqlQuery &q, const QString &sql) { return PrepareFloorStatement(q, sql); }

    bool prepareAll(int lines)
    {
        QStringList marks;
        for (int i = 0; i < lines; ++i)
            marks << u"?"_s;
        // The document takes its place in the order of posting as it is written.
        return prepare(header, u"INSERT INTO DJ (GUID,DJBH,ZDBH,DJRQ,DJLB,DWID,JE,YJSJE,WJSJE,BCJSJE,ZDRID,ZDSJ,YY,SH,SHXH) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,1,%1) RETURNING ID, SHXH"_s.arg(Dialect::nextPostingPlace(CurrentEngine())))
            && prepare(line, u"INSERT INTO DJL (GUID,ZDBH,DJLB,HPID,CKID,CKID2,DWID,SL,DJ,JE,ZK,ZHDJ,ZHJE,SHL,HSDJ,SHE,"
                             "JSHJ,CBJE,FSL,ZMSL,FZMSL,SHSL,THSL,YDID,KMID,YJSJE,WJSJE,BCJSJE,YE,SKLB,JHRQ,JZRQ,BZ,SHXH) VALUES "
                             "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s)
            && prepare(money, u"INSERT INTO DJ (ZDBH,DJLB,GUID,KMID,JE) VALUES (?,?,?,1,?)"_s)
            && prepare(stock, u"INSERT INTO KC (CKID,HPID,SL,JE,FSL) VALUES (?,?,?,?,0) ON CONFLICT (CKID,HPID) DO UPDATE "
                              "SET SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4)"_s)
            && prepare(track, u"INSERT INTO DJL (JE,YJSJE,WJSJE,BCJSJE,YE,YDID) VALUES (?,0,?,?,?,?)"_s)
            && prepare(balance, u"INSERT INTO WLDWZ (DWID,YSYF,YUSYF) VALUES (?,?,0) ON CONFLICT (DWID) DO UPDATE SET "
                                "YSYF=ROUND(COALESCE(WLDWZ.YSYF,0)+excluded.YSYF,4)"_s)
            && prepare(stockRead, u"SELECT HPID, SL, JE FROM KC WHERE CKID=? AND HPID IN (%1)"_s.arg(marks.join(u',')))
            // What a receipt filling a shortage costs again: the lines that took the goods out of
            // the warehouse, latest first, a page at a time; each filled line's cost written.
            && prepare(shortLines, u"SELECT ID, SL, CBJE, DWID, SHXH FROM DJL WHERE HPID=? AND CKID=? AND DJLB IN (%1) "
                                   "AND SHXH IS NOT NULL AND (SHXH<? OR (SHXH=? AND ID<?)) ORDER BY SHXH DESC, ID DESC LIMIT 8"_s
                                       .arg(PgFloor::outKinds()))
            && prepare(lineCost, u"UPDATE DJL SET CBJE=? WHERE ID=?"_s);
    }

    static bool run(QSqlQuery &q, const Params &values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            q.bindValue(int(i), values.at(i));
        const bool ok = q.exec();
        if (!ok)
            std::fprintf(stderr, "floor statement failed: %s\n", qPrintable(q.lastError().text()));
        return ok;
    }
};

// A receipt's shortages filled as a careful program fills them: for each goods item the warehouse
// is short of, the lines that went beyond the stock read back from the latest until they cover the
// shortage, and each costed again at the receipt's unit cost for the units it filled. Returns what
// the fills added to those lines, which the receipt's stock row does not take.
std::optional<double> floorFill(FloorStatements &st, const DocLine &l, double shortQty)
{
    const double n = l.sl() * g_gen->ratioOf(l.HPID, l.DWID);
    const double unit = n > 0 ? *l.JE / n : 0;
    double open = std::min(shortQty, n), added = 0;
    qint64 place = std::numeric_limits<qint32>::max(), id = 0;
    while (open > 0) {
        if (!FloorStatements::run(st.shortLines, {l.HPID, l.CKID, place, place, id}))
            return std::nullopt;
        QList<std::pair<qint64, double>> costs;
        int rows = 0;
        while (open > 0 && st.shortLines.next()) {
            ++rows;
            id = st.shortLines.value(0).toLongLong();
            place = st.shortLines.value(4).toLongLong();
            const double base = Num(st.shortLines.value(1)) * g_gen->ratioOf(l.HPID, st.shortLines.value(3).toLongLong());
            const double cost = Num(st.shortLines.value(2));
            if (base <= 0)
                continue;
            const double part = std::min(open, base);
            const double again = Round2(cost + (unit - cost / base) * part);
            costs.append({id, again});
            added += again - cost;
            open -= part;
        }
        st.shortLines.finish();
        for (const auto &[line, cost] : std::as_const(costs))
            if (!FloorStatements::run(st.lineCost, {cost, line}))
                return std::nullopt;
        if (rows < 8)
            break;
    }
    return Round2(added);
}

void floorSave(benchmark::State &state, int djlb, bool fills)
{
    if (!restoreBook(state))
        return;
    constexpr int kLines = 20;
    FloorStatements st;
    if (!st.prepareAll(kLines)) {
        state.SkipWithError("prepare failed");
        return;
    }
    const double s = djlb == 2 ? 1 : -1;
    for (auto _ : state) {
        state.PauseTiming();
        Document d = twentyLines(djlb);
        state.ResumeTiming();
        Transaction tr;
        bool ok = true;
        const QString no = floorNumber();
        double T = 0;
        for (const DocLine &l : d.lines)
            T += l.JSHJ;
        const double P = d.moneyRows.first().JE;
        // The document's stock rows (quantity, value) by goods, read in one statement: what a sale's
        // costs come from and what a filling receipt finds short.
        QHash<qint64, std::pair<double, double>> kc;
        if (djlb == 5 || fills) {
            Params read{d.lines.first().CKID};
            for (const DocLine &l : d.lines)
                read << l.HPID;
            ok = FloorStatements::run(st.stockRead, read);
            while (ok && st.stockRead.next())
                kc.insert(st.stockRead.value(0).toLongLong(), {Num(st.stockRead.value(1)), Num(st.stockRead.value(2))});
            st.stockRead.finish();
        }
        QHash<qint64, double> filled;  // goods -> what its fills added to the lines they filled
        if (djlb == 2 && fills) {
            for (const DocLine &l : d.lines) {
                const double open = -kc.value(l.HPID).first;
                if (!ok || open <= 0 || filled.contains(l.HPID))
                    continue;
                const std::optional<double> added = floorFill(st, l, open);
                ok = added.has_value();
                filled.insert(l.HPID, added.value_or(0));
            }
        }
        if (djlb == 5) {
            // Goods going out leave at the average cost of the moment (a line beyond stock is
            // left at 0 here, which the store costs from the latest receipt).
            for (DocLine &l : d.lines) {
                const auto [sl, je] = kc.value(l.HPID);
                l.CBJE = sl > 0 ? Round2(je * l.sl() * g_gen->ratioOf(l.HPID, l.DWID) / sl) : 0;
            }
        }
        ok = ok && FloorStatements::run(st.header, {NewGUIDString(), no, no, d.header.DJRQ, djlb, d.header.DWID, Round4(T), P,
                                                    Round4(T - P), P, 1, d.header.ZDSJ, d.header.YY})
            && st.header.next();
        const qint64 id = ok ? st.header.value(0).toLongLong() : 0;
        const QVariant place = ok ? st.header.value(1) : QVariant();
        st.header.finish();
        for (const DocLine &l : d.lines)
            ok = ok && FloorStatements::run(st.line, {NewGUIDString(), no, djlb, l.HPID, l.CKID, 0, l.DWID, *l.SL, l.DJ, *l.JE,
                                                      l.zk(), l.ZHDJ, l.ZHJE, l.SHL, l.HSDJ, l.SHE, l.JSHJ, l.CBJE, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 0, QVariant(QMetaType(QMetaType::QDate)),
                                                      QVariant(QMetaType(QMetaType::QDate)), QVariant(), place});
        ok = ok && FloorStatements::run(st.money, {no, MoneyCategory(djlb), NewGUIDString(), P});
        // Stock rows in key order, as any program writing several at once must (PgFloor.h too).
        QList<const DocLine *> byKey;
        for (const DocLine &l : d.lines)
            byKey << &l;
        std::sort(byKey.begin(), byKey.end(), [](const DocLine *a, const DocLine *b) {
            return std::pair(a->CKID, a->HPID) < std::pair(b->CKID, b->HPID);
        });
        for (const DocLine *l : byKey)
            ok = ok && FloorStatements::run(st.stock, {l->CKID, l->HPID, Round4(s * l->sl() * g_gen->ratioOf(l->HPID, l->DWID)),
                                                       Round4(s * l->CBJE - std::exchange(filled[l->HPID], 0.0))});
        ok = ok && FloorStatements::run(st.track, {Round4(T), Round4(T), P, Round4(T - P), id})
            && FloorStatements::run(st.balance, {d.header.DWID, Round4(T - P)});
        if (!ok || !tr.commit()) {
            state.SkipWithError("floor save failed");
            break;
        }
    }
    state.counters["docs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

double ratioOfLine(const DocLine &l) { return g_gen->ratioOf(l.HPID, l.DWID); }

// The floor on PostgreSQL without the Qt driver: a C client (PgFloor.h), sending its statements
// one round trip each, or pipelined (the receipt in one round trip, the sale in two).
// With `fills`, the receipt fills the shortages it meets, pipelined (two round trips).
void libpqFloorSave(benchmark::State &state, int djlb, bool pipelined, bool fills)
{
    if (!restoreBook(state))
        return;
    PgFloor floor;
    if (!floor.open(g_db->server, g_db->dbName) || (fills && !floor.prepareFilling())) {
        state.SkipWithError("no floor connection");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Document d = twentyLines(djlb);
        state.ResumeTiming();
        const bool saved = fills   ? floor.saveFillingPipelined(d, floorNumber(), ratioOfLine)
            : pipelined            ? floor.savePipelined(d, floorNumber(), ratioOfLine)
                                   : floor.save(d, floorNumber(), ratioOfLine);
        if (!saved) {
            state.SkipWithError("floor save failed");
            break;
        }
    }
    state.counters["docs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The statements one save and audit runs, as the store's SQL helpers hand them to the driver
// (each a round trip on PostgreSQL; the transaction's BEGIN is not among them, its COMMIT is).
// With `list` each statement is printed, the first 90 characters.
int statementsPerSave(int djlb, bool list)
{
    Document d = twentyLines(djlb);
    const StatementLog log = RecordStatements([&] { return DocumentStore::save(d, true).ok(); });
    if (list)
        log.print(90);
    return log.ok ? int(log.sql.size()) : -1;
}

// Keeps the mean time of each benchmark to print the ratio against the floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Single runs, or the mean when repetitions are asked for (it comes after them).
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean")
                continue;
            seconds[r.run_name.function_name] = r.GetAdjustedRealTime() / 1000.0;  // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

int intArg(const QString &v, int fallback) { return v.isEmpty() ? fallback : v.toInt(); }

const char kUsage[] =
    "bench_books [--engine sqlite|pg|postgresql] [--file PATH] [--pg HOST:PORT:USER] [--db NAME]\n"
    "            [--goods N] [--partners N] [--docs N] [--years N] [--seed N] [--reuse]\n"
    "            [--workstations 1,4,8 [--seconds S] [--ws-own-warehouse] [--ws-days-from D]] [--iterations N] [--statements] [google benchmark options]\n"
    "Generates a book through the document store (SQLite: PATH, default bench-books.db; PostgreSQL:\n"
    "database NAME, default kalmor_bench, made anew) and measures save-and-audit of 20-line\n"
    "documents, or with --workstations that many workstations saving at once.\n";

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetCoreMessageHandler([](const QString &t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
    Options o;
    QList<int> workstations;
    double seconds = 10;
    bool ownWarehouse = false;
    int daysFrom = 0;
    bool workstation = false;
    bool listStatements = false;
    int iterations = 0;  // a fixed count, so per-save counts (syscalls, samples) can be divided out
    bool floorWorkstation = false;  // a workstation writing the floor's statements (PostgreSQL)
    bool spinWorkstation = false;   // a process that only computes: what the machine's cores give
    QStringList dbArgs;  // what a workstation needs to open the same database
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == "--engine"_L1 || a == "--file"_L1 || a == "--pg"_L1 || a == "--db"_L1)
            dbArgs << a << v;
        if (a == "--help"_L1 || a == "-h"_L1) {
            std::printf("%s", kUsage);
            return 0;
        }
        if (a == "--engine"_L1) {
            if (!ParseEngineArg(v, o.db))
                return 2;
            ++i;
        } else if (a == "--file"_L1) o.db.file = v, ++i;
        else if (a == "--pg"_L1) o.db.server = v, o.db.pg = true, ++i;
        else if (a == "--db"_L1) o.db.dbName = v, ++i;
        else if (a == "--workstations"_L1) {
            for (const QString &n : v.split(u','))
                workstations << n.toInt();
            ++i;
        } else if (a == "--seconds"_L1) seconds = v.toDouble(), ++i;
        else if (a == "--ws-worker"_L1) workstation = true;
        else if (a == "--ws-floor"_L1) floorWorkstation = true;
        else if (a == "--ws-cpu"_L1) spinWorkstation = true;
        else if (a == "--ws-day"_L1) g_wsDay = intArg(v, 0), ++i;
        else if (a == "--ws-warehouse"_L1) g_wsWarehouse = intArg(v, -1), ++i;
        else if (a == "--ws-own-warehouse"_L1) ownWarehouse = true;
        else if (a == "--ws-days-from"_L1) daysFrom = intArg(v, 0), ++i;
        else if (a == "--seed"_L1) o.gen.seed = unsigned(v.toInt()), ++i;
        else if (a == "--goods"_L1) o.gen.goods = intArg(v, o.gen.goods), ++i;
        else if (a == "--partners"_L1) o.gen.partners = intArg(v, o.gen.partners), ++i;
        else if (a == "--docs"_L1) o.gen.documents = intArg(v, o.gen.documents), ++i;
        else if (a == "--years"_L1) o.gen.years = intArg(v, o.gen.years), ++i;
        else if (a == "--reuse"_L1) o.reuse = true;
        else if (a == "--statements"_L1) listStatements = true;
        else if (a == "--iterations"_L1) iterations = intArg(v, 0), ++i;
        else rest.push_back(argv[i]);
    }
    BookGenerator gen(o.gen);
    g_gen = &gen;
    g_db = &o.db;
    if (workstation && spinWorkstation) {
        // Rounds of arithmetic and nothing else: n of these at once show how much more work n
        // busy processes get done on this machine than one, the ceiling of any scaling below.
        volatile double sink = 0;
        return RunWorkstation([&sink] {
            double x = 1;
            for (int i = 0; i < 200000; ++i)
                x = x * 1.0000001 + 1e-9;
            sink = sink + x;
            return true;
        }, [] { return qint64(0); }, seconds);
    }
    if (workstation) {
        if (!OpenBenchDatabase(o.db) || !gen.loadMasterData())
            return 1;
        int rc = 0;
        if (floorWorkstation) {
            PgFloor floor;
            if (!floor.open(o.db.server, o.db.dbName))
                return 1;
            qint64 retries = 0;
            rc = RunWorkstation([&] {
                const Document d = twentyLines(2);
                const QString number = floorNumber();
                for (int attempt = 0; attempt < 6; ++attempt) {
                    bool clash = false;
                    if (floor.save(d, number, ratioOfLine, &clash))
                        return true;
                    if (!clash)
                        return false;
                    ++retries;
                }
                return false;
            }, [&] { return retries; }, seconds);
        } else {
            rc = RunWorkstation([] { return twentyLines(2); }, seconds);
        }
        CloseDatabase();
        return rc;
    }
    if (o.reuse) {
        if (!OpenBenchDatabase(o.db) || !gen.loadMasterData()) {
            std::fprintf(stderr, "no generated database to reuse\n");
            return 1;
        }
    } else if (!CreateBenchDatabase(o.db)) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!o.reuse && (!gen.masterData() || !gen.history(true))) {
        std::fprintf(stderr, "generating failed\n");
        return 1;
    }
    std::fprintf(stderr, "generated %d goods, %d partners, %d documents over %d years in %.1f s on %s (%s)\n",
                 o.gen.goods, o.gen.partners, o.gen.documents, o.gen.years, t.elapsed() / 1000.0,
                 o.db.pg ? "PostgreSQL" : "SQLite", qPrintable(o.db.pg ? o.db.dbName : o.db.file));
    // A working database has its planner statistics from the server's autovacuum; one generated
    // seconds ago has none yet, and the look-ups by key would be planned as scans of tables
    // believed empty.
    if (o.db.pg)
        SqlScalar(u"ANALYZE"_s);

    if (!workstations.isEmpty()) {
        // The workstations open the database themselves: ours is closed meanwhile.
        CloseDatabase();
        // On PostgreSQL each count runs through the store and then as the floor (C clients).
        std::printf("workstations  writer  receipts/s  per workstation  failed  run again  scaling\n");
        const QStringList args = dbArgs + QStringList{u"--ws-worker"_s, u"--seconds"_s, QString::number(seconds)};
        // The writers: the store, the floor's C clients (PostgreSQL), and processes that only
        // compute ("cpu", rounds of arithmetic a second), whose scaling is the machine's.
        enum Writer { Store, Floor, Cpu };
        const char *const writerName[] = {"store", "floor", "cpu"};
        std::map<int, double> one;  // the rate of one process, per writer
        int day = daysFrom;
        for (int n : std::as_const(workstations)) {
            for (const Writer w : {Store, Floor, Cpu}) {
                if (w == Floor && !o.db.pg)
                    continue;
                WorkstationCounts c;
                QStringList extra = w == Floor ? QStringList{u"--ws-floor"_s}
                    : w == Cpu                 ? QStringList{u"--ws-cpu"_s}
                                               : QStringList();
                extra << u"--ws-day"_s << QString::number(++day);
                if (!RunWorkstations(n, args + extra, c, ownWarehouse)) {
                    std::fprintf(stderr, "the workstations did not finish\n");
                    return 1;
                }
                const double rate = c.docs / seconds;
                if (n == 1)
                    one[w] = rate;
                std::printf("%12d  %6s  %10.1f  %15.1f  %6lld  %9lld  %6.2fx\n", n, writerName[w], rate, rate / n,
                            c.failed, c.retries, one[w] > 0 ? rate / one[w] : 0.0);
                std::fflush(stdout);
            }
        }
        return 0;
    }
    g_bookKept = KeepBenchDatabase(o.db);
    if (!g_bookKept) {
        std::fprintf(stderr, "the book could not be kept aside\n");
        return 1;
    }
    const auto timed = [iterations](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (iterations > 0)
            b->Iterations(iterations);
        else
            b->MinTime(2);
    };
    timed(benchmark::RegisterBenchmark("StoreSaveAudit_Receipt20", storeSave, 2)->Arg(0));
    timed(benchmark::RegisterBenchmark("StoreSaveAudit_Receipt20InStock", storeSave, 2)->Arg(1));
    timed(benchmark::RegisterBenchmark("FloorSQL_Receipt20", floorSave, 2, false));
    timed(benchmark::RegisterBenchmark("FloorSQL_Receipt20Filling", floorSave, 2, true));
    timed(benchmark::RegisterBenchmark("StoreSaveAudit_Sale20", storeSave, 5)->Arg(0));
    timed(benchmark::RegisterBenchmark("FloorSQL_Sale20", floorSave, 5, false));
    if (o.db.pg) {
        timed(benchmark::RegisterBenchmark("FloorLibpq_Receipt20", libpqFloorSave, 2, false, false));
        timed(benchmark::RegisterBenchmark("FloorLibpq_Sale20", libpqFloorSave, 5, false, false));
        timed(benchmark::RegisterBenchmark("FloorPipelined_Receipt20", libpqFloorSave, 2, true, false));
        timed(benchmark::RegisterBenchmark("FloorPipelined_Receipt20Filling", libpqFloorSave, 2, true, true));
        timed(benchmark::RegisterBenchmark("FloorPipelined_Sale20", libpqFloorSave, 5, true, false));
    }
    // Corrections in the middle of the order: a few each, the books being made first.
    for (const int later : {1000, 10000}) {
        for (const bool unaudit : {true, false}) {
            const std::string name = std::string(unaudit ? "Unaudit" : "SaveAgain") + "_ReceiptBefore" + std::to_string(later) + "Lines";
            benchmark::RegisterBenchmark(name.c_str(), CorrectionBench, std::ref(gen), g_floorRun, later, unaudit)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(iterations > 0 ? iterations : 5);
        }
        // The un-audit beside its floor, in turns.
        const std::string name = "UnauditInTurns_ReceiptBefore" + std::to_string(later) + "Lines";
        benchmark::RegisterBenchmark(name.c_str(), UnauditInTurns, std::ref(gen), g_floorRun, later, &o.db)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations > 0 ? iterations : 5);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"Receipt20", "Sale20", "Receipt20InStock"}) {
        const double store = reporter.seconds[std::string("StoreSaveAudit_") + kind];
        // The floors write the same rows whether or not the goods were short.
        const std::string floorKind = std::string(kind) == "Receipt20InStock" ? "Receipt20" : kind;
        const double floor = reporter.seconds["FloorSQL_" + floorKind];
        if (store > 0 && floor > 0)
            std::printf("%s: store %.2f ms, floor %.2f ms, ratio %.2f\n", kind, store * 1000, floor * 1000, store / floor);
        // The receipt of random goods also beside a floor that fills the shortages it meets.
        const double filling = std::string(kind) == "Receipt20" ? reporter.seconds["FloorSQL_Receipt20Filling"] : 0.0;
        if (store > 0 && filling > 0)
            std::printf("%s: store %.2f ms, floor filling shortages %.2f ms, ratio %.2f\n", kind, store * 1000,
                        filling * 1000, store / filling);
        const double libpq = reporter.seconds["FloorLibpq_" + floorKind];
        if (store > 0 && libpq > 0)
            std::printf("%s: store %.2f ms, C-client floor %.2f ms, ratio %.2f\n", kind, store * 1000, libpq * 1000, store / libpq);
        const double piped = reporter.seconds["FloorPipelined_" + floorKind];
        if (store > 0 && piped > 0)
            std::printf("%s: store %.2f ms, pipelined C-client floor %.2f ms, ratio %.2f\n", kind, store * 1000, piped * 1000,
                        store / piped);
        const double pipedFilling = std::string(kind) == "Receipt20" ? reporter.seconds["FloorPipelined_Receipt20Filling"] : 0.0;
        if (store > 0 && pipedFilling > 0)
            std::printf("%s: store %.2f ms, pipelined C-client floor filling shortages %.2f ms, ratio %.2f\n", kind,
                        store * 1000, pipedFilling * 1000, store / pipedFilling);
    }
    for (const auto &[kind, djlb] : {std::pair{"Receipt20", 2}, std::pair{"Sale20", 5}})
        std::printf("%s: %d statements per save and audit\n", kind, statementsPerSave(djlb, listStatements));
    if (o.db.pg && listStatements) {
        // A new connection's first saves prepare their statements on the way: the trips of the
        // kept statements for the first receipt and sale on it, and for the next.
        CloseDatabase();
        if (!OpenBenchDatabase(o.db))
            return 1;
        for (const auto &[kind, djlb] : {std::pair{"Receipt20", 2}, std::pair{"Sale20", 5}}) {
            quint64 trips[2] = {0, 0};
            for (quint64 &t : trips) {
                Document d = twentyLines(djlb);
                const quint64 before = PgKeptTrips();
                if (!DocumentStore::save(d, true).ok())
                    return 1;
                t = PgKeptTrips() - before;
            }
            std::printf("%s: %llu round trips for the first save on a new connection, %llu for the next\n", kind,
                        trips[0], trips[1]);
        }
    }
    if (listStatements)
        ListUnauditStatements(gen, g_floorRun, 1000);
    CloseDatabase();
    DropKeptBenchDatabase(o.db);
    benchmark::Shutdown();
    return 0;
}
