#include "core/books/BookPosting.h"

#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "core/db/Money.h"
#include "core/masters/Pickers.h"
#include "core/db/ReadTogether.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"
#include "core/books/StockPosting.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace kalmor::books {

namespace {

using Pair = std::pair<qint64, qint64>;  // warehouse, goods

// Lines read by the walk back in one go: few at first (a walk rarely goes back more than a few
// dozen lines, and a goods item may have years of them), more on each page after.
constexpr int kFirstPage = 100;
constexpr int kPage = 500;
// Stock rows and changed lines go out by up to this many to a statement.
constexpr qsizetype kRowsPerUpsert = 32;
constexpr qsizetype kLinesPerUpdate = 200;

QVariant orNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// A stock row as read, with its latest incoming line.
struct StockRow {
    double q = 0, v = 0;
    qint64 zhxh = 0;
    std::optional<BookLatest> latest;
    bool latestKnown = true;  // false: the row names a line no longer posted (taken back meanwhile)
};

// With the latest line's quantity in base units, or (`slotted`) its quantity and unit, whose ratio
// the goods' unit slots give (UnitSlots): the server's sub-query per row took about half of the
// read's time.
QString stockColumns(bool slotted = false)
{
    const QString base = slotted ? u"L.SL, L.DWID, L.HPID"_s : u"L.SL * COALESCE(%1,1)"_s.arg(UnitRatioSql(u"L"_s));
    return u"KC.CKID, KC.HPID, KC.SL, KC.JE, KC.ZHXH, KC.ZJLID, L.SHXH, L.CBJE, L.DJLB, %1 "
           "FROM KC LEFT JOIN DJL L ON L.ID=KC.ZJLID"_s.arg(base);
}

// The stock rows a posting's first read asks for, sent ahead with the action's rows (ReadStockRowsAhead).
struct StockRowsAhead {
    quint64 scope = 0;  // the action's (DeferredScope): TakeReadAhead knows no other's tickets
    int ticket = 0;
    BoundSql read;
    // Read already, by the costs worked out ahead of a new document's lines: the rows are held
    // and only the posting changes them, so its read is answered from here.
    std::optional<SqlRows> kept;
};
StockRowsAhead g_stockAhead;

// The unit slots an action has read already (KnowUnitSlots), of its scope only.
struct SlotsKnown {
    quint64 scope = 0;
    QList<qint64> goods;
    UnitSlots units;
};
SlotsKnown g_slotsKnown;

// The goods of the lines, in key order, and the stock rows of the lines' pairs, in one statement.
struct StockRowsRead {
    QList<qint64> goods, warehouses;

    void add(qint64 hpid, qint64 ckid, qint64 ckid2, int djlb)
    {
        if (!goods.contains(hpid))
            goods << hpid;
        for (const qint64 c : {ckid, djlb == DJLB::Transfer ? ckid2 : 0})
            if (c && !warehouses.contains(c))
                warehouses << c;
    }
    BoundSql sql(bool slotted)
    {
        std::sort(goods.begin(), goods.end());
        BoundSql s{u"SELECT %1 WHERE 1=1"_s.arg(stockColumns(slotted)), {}};
        AppendInCondition(s, u"KC.CKID"_s, warehouses);
        AppendInCondition(s, u"KC.HPID"_s, goods);
        return s;
    }
};

// `units`: the rows were read slotted (stockColumns), with the slots of their goods.
void takeStockRows(const SqlRows &records, QHash<Pair, StockRow> &rows, const UnitSlots *units = nullptr)
{
    for (const SqlRows::Row r : records) {
        StockRow row;
        row.q = Num(r.value(2));
        row.v = Num(r.value(3));
        row.zhxh = WholeNumber(r.value(4));
        if (WholeNumber(r.value(5)) > 0 && !r.value(6).isNull()) {
            const double ratio = units ? units->ratio(WholeNumber(r.value(11)), r.value(10)) : 1.0;
            const double base = Num(r.value(9)) * ratio;
            row.latest = BookLatest::of(WholeNumber(r.value(6)), WholeNumber(r.value(5)), Num(r.value(7)), base,
                                        int(WholeNumber(r.value(8))));
        } else {
            row.latestKnown = WholeNumber(r.value(5)) <= 0;
        }
        rows.insert(Pair(WholeNumber(r.value(0)), WholeNumber(r.value(1))), row);
    }
}

// `ahead`: the read may have gone ahead with the action's rows; its answer is taken from there
// when it asked the same. `keep`: what was read is kept for the next such read of the action.
bool readStock(const BoundSql &s, QHash<Pair, StockRow> &rows, bool ahead = false, bool keep = false,
               const UnitSlots *units = nullptr)
{
    bool ok = false;
    SqlRows records;
    KeptResult k;
    StockRowsAhead sent = ahead ? std::exchange(g_stockAhead, StockRowsAhead()) : StockRowsAhead();
    const bool same = sent.scope != 0 && sent.scope == DeferredScope() && sent.read.sql == s.sql && sent.read.params == s.params;
    if (same && sent.kept) {
        records = std::move(*sent.kept);
        ok = true;
    } else if (same && sent.ticket != 0 && TakeReadAhead(sent.ticket, k)) {
        records = std::move(k.rows);
        ok = true;
    } else {
        records = SqlRowsOf(s.sql, s.params, &ok);
    }
    if (keep && ok && DeferredScope() != 0)
        g_stockAhead = StockRowsAhead{DeferredScope(), 0, s, records};
    takeStockRows(records, rows, units);
    return ok;
}

// What the running posting writes, gathered over its goods and written in few statements.
struct Writes {
    struct Cost {
        double cost = 0, sl = 0;
        bool amounts = false, variance = false;
    };
    std::map<qint64, Cost> costs;                     // line ID -> new cost
    std::map<qint64, std::pair<BookAdjustment, qint64>> adjustments;  // line -> values, base unit
    struct Move {
        double q = 0, v = 0, f = 0;
        std::optional<qint64> latest;  // the latest incoming line, when the row was costed
        qint64 place = 0;
    };
    std::map<Pair, Move> stock;  // in key order: workstations lock shared rows in one order
    QSet<QString> totals;        // documents whose lines priced at their cost changed

    bool write() const;
};

// Writes `column`=value per line ID through CASE, in chunks.
bool writeByLine(const QStringList &columns, const QList<std::pair<qint64, QVariantList>> &rows)
{
    for (qsizetype from = 0; from < rows.size(); from += kLinesPerUpdate) {
        const auto part = rows.mid(from, kLinesPerUpdate);
        QStringList sets, ids;
        Params values, in;
        for (int c = 0; c < columns.size(); ++c) {
            QString cases;
            for (const auto &[id, v] : part) {
                cases += u" WHEN ? THEN CAST(? AS NUMERIC(19,4))"_s;  // PostgreSQL types it so
                values << id << v.at(c);
            }
            sets << u"%1=CASE ID%2 END"_s.arg(columns.at(c), cases);
        }
        for (const auto &[id, v] : part) {
            ids << u"?"_s;
            in << id;
        }
        if (!ExecSQLText(u"UPDATE DJL SET %1 WHERE ID IN (%2)"_s.arg(sets.join(u", "_s), ids.join(u',')), values + in))
            return false;
    }
    return true;
}

bool Writes::write() const
{
    // Lines: the cost alone, or (priced at their cost: no discount, no tax) cost, price and
    // amounts, DJ := CBJE / SL.
    QList<std::pair<qint64, QVariantList>> plain, priced;
    QList<qint64> variances;
    for (const auto &[id, c] : costs) {
        if (c.amounts) {
            const QVariant price = c.sl == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(Round4(c.cost / c.sl));
            priced << std::pair(id, QVariantList{c.cost, c.cost, c.cost, c.cost, price, price, price});
        } else {
            plain << std::pair(id, QVariantList{c.cost});
        }
        if (c.variance)
            variances << id;
    }
    if (!writeByLine({u"CBJE"_s}, plain)
        || !writeByLine({u"CBJE"_s, u"JE"_s, u"ZHJE"_s, u"JSHJ"_s, u"DJ"_s, u"ZHDJ"_s, u"HSDJ"_s}, priced))
        return false;
    if (!priced.isEmpty()) {
        BoundSql s{u"UPDATE DJL SET ZK=1, SHL=0, SHE=0 WHERE 1=1"_s, {}};
        QList<qint64> ids;
        for (const auto &p : std::as_const(priced))
            ids << p.first;
        AppendInCondition(s, u"ID"_s, ids);
        if (!ExecSQLText(s.sql, s.params))
            return false;
    }
    if (!variances.isEmpty()) {
        // The difference an older version kept on a line goes once the line is costed afresh.
        BoundSql s{u"UPDATE DJL SET CBCY=NULL WHERE 1=1"_s, {}};
        AppendInCondition(s, u"ID"_s, variances);
        if (!ExecSQLText(s.sql, s.params))
            return false;
    }
    for (const auto &[id, a] : adjustments) {
        const BookAdjustment &v = a.first;
        if (!ExecSQLText(u"UPDATE DJL SET SL=?, DWID=?, DJ=?, JE=?, ZHJE=? WHERE ID=?"_s,
                         {v.sl, orNull(a.second), v.dj ? QVariant(*v.dj) : QVariant(QMetaType(QMetaType::Double)), v.je,
                          v.zhje, id}))
            return false;
    }
    if (!totals.isEmpty()) {
        // The totals of the stock documents whose lines follow their cost (other stock-out,
        // transfer): the sum of their lines, as the store totals them.
        QStringList marks;
        Params keys;
        for (const QString &z : totals)
            marks << u"?"_s, keys << z;
        const QString sum = u"(SELECT ROUND(COALESCE(SUM(L.JSHJ),0),4) FROM DJL L WHERE L.ZDBH=DJ.ZDBH)"_s;
        if (!ExecSQLText(u"UPDATE DJ SET JE=%1, YJSJE=%1, WJSJE=%1, BCJSJE=0 WHERE DJLB IN (8,9) AND ZDBH IN (%2)"_s.arg(
                             sum, marks.join(u',')),
                         keys))
            return false;
    }
    // Stock rows: what changed added in place, the latest incoming line as the book ends.
    const QString update = u" ON CONFLICT (CKID,HPID) DO UPDATE SET SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), "
                           "JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4), "
                           "ZJLID=excluded.ZJLID, ZHXH=excluded.ZHXH"_s;
    QStringList rows;
    Params values;
    const auto flush = [&] {
        const bool ok = rows.isEmpty()
            || ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL,ZJLID,ZHXH) VALUES "_s + rows.join(u',') + update, values);
        rows.clear();
        values.clear();
        return ok;
    };
    for (const auto &[p, m] : stock) {
        rows << u"(?,?,?,?,?,?,?)"_s;
        values << p.first << p.second << Round4(m.q) << Round4(m.v) << Round4(m.f) << orNull(m.latest.value_or(0)) << m.place;
        if (rows.size() == kRowsPerUpsert && !flush())
            return false;
    }
    return flush();
}

// The secondary quantity a line moves, as entered: its category's direction in its own warehouse,
// into the receiving warehouse of a transfer.
void addSecondary(std::map<Pair, Writes::Move> &moves, const PostedLine &l, int sign)
{
    const int djlb = l.book.djlb;
    if (StockSign(djlb) == 0 || l.book.ckid == 0)
        return;
    moves[Pair(l.book.ckid, l.hpid)].f += sign * StockSign(djlb) * l.fsl;
    if (djlb == DJLB::Transfer && l.book.ckid2 != 0)
        moves[Pair(l.book.ckid2, l.hpid)].f += sign * l.fsl;
}

// A stored line as read by LineColumnsSql, or by slottedColumnsSql with its ratio worked out here;
// `r` a QSqlRecord or a row of SqlRows.
template <typename Row>
PostedLine postedLineOf(const Row &r, double ratio)
{
    PostedLine l;
    BookLine &b = l.book;
    b.id = WholeNumber(r.value(0));
    b.djlb = int(WholeNumber(r.value(1)));
    l.hpid = WholeNumber(r.value(2));
    b.ckid = WholeNumber(r.value(3));
    b.ckid2 = WholeNumber(r.value(4));
    b.sl = Num(r.value(5));
    b.base = b.sl * ratio;
    b.cost = Num(r.value(6));
    l.fsl = Num(r.value(7));
    b.ydid = WholeNumber(r.value(9));
    b.variance = Num(r.value(10));
    b.place = WholeNumber(r.value(11));
    l.zdbh = r.value(12).toString();
    if (!r.value(13).isNull())
        b.newUnit = Num(r.value(13));
    b.newValue = Num(r.value(14));
    b.oldValue = Num(r.value(15));
    b.typedBase = b.base;
    return l;
}

// The columns of LineColumnsSql with the line's unit in place of its ratio, for the reads of many
// lines of a few goods (the walk back, the lines after a correction): their ratios and base
// units come from the goods' slots, read once (UnitSlots).
QString slottedColumnsSql(const QString &line)
{
    return u"%1.ID, %1.DJLB, %1.HPID, %1.CKID, %1.CKID2, %1.SL, %1.CBJE, %1.FSL, %1.DWID, %1.YDID, %1.CBCY, %1.SHXH, "
           "%1.ZDBH, %1.ZHDJ, %1.ZHJE, %1.JE"_s.arg(line);
}

PostedLine readSlottedLine(const SqlRows::Row &r, const UnitSlots &units)
{
    const qint64 hpid = WholeNumber(r.value(2));
    PostedLine l = postedLineOf(r, units.ratio(hpid, r.value(8)));
    if (l.book.djlb == DJLB::PriceAdjust)
        l.baseUnit = units.baseUnit(hpid);
    return l;
}

// A page of the lines before a book, latest first: of one goods item, before a place (or at it,
// below a line ID), its document's own lines left out. The place is bounded on its own, so that
// SQLite reads the goods' lines down the index in their order and stops at the page's end, where
// a condition of either place or line read every line of the goods and sorted them.
QString walkBackSql(int lines)
{
    return u"SELECT %1 FROM DJL L WHERE L.HPID=? AND L.ZDBH<>? AND L.SHXH<=? AND (L.SHXH<? OR L.ID<?) "
           "ORDER BY L.SHXH DESC, L.ID DESC LIMIT %2"_s.arg(slottedColumnsSql(u"L"_s)).arg(lines);
}

// The latest incoming line of a goods item before a place, into one warehouse or (ckid 0) any.
OneRead latestSql(qint64 hpid, qint64 from, qint64 ckid)
{
    if (CurrentEngine() == Engine::Postgres) {
        // One statement for both, so that the reads of a posting go together as one statement run
        // per row of values (ReadTogether). SQLite reads them together as a union of each read
        // anyway: its statements stay as they were.
        return {u"SELECT L.ID, L.SHXH, L.CBJE, L.SL * COALESCE(%1,1), L.DJLB FROM DJL L WHERE L.HPID=? AND L.SHXH<? AND L.SL>0 "
                "AND ((?=0 AND %2) OR %3) ORDER BY L.SHXH DESC, L.ID DESC LIMIT 1"_s.arg(
                    UnitRatioSql(u"L"_s), IncomingAnySql(u"L"_s), IncomingIntoSql(u"L"_s, u"?"_s)),
                Params{hpid, from, ckid, ckid, ckid}};
    }
    const QString in = u"L.HPID=? AND L.SHXH<? AND L.SL>0 AND "_s + IncomingIntoSql(u"L"_s, u"?"_s);
    const QString any = u"L.HPID=? AND L.SHXH<? AND L.SL>0 AND "_s + IncomingAnySql(u"L"_s);
    return {u"SELECT L.ID, L.SHXH, L.CBJE, L.SL * COALESCE(%1,1), L.DJLB FROM DJL L WHERE %2 "
            "ORDER BY L.SHXH DESC, L.ID DESC LIMIT 1"_s.arg(UnitRatioSql(u"L"_s), ckid ? in : any),
            ckid ? Params{hpid, from, ckid, ckid} : Params{hpid, from}};
}

// The row of latestSql; `r` a QSqlRecord or a row of SqlRows.
template <typename Row>
BookLatest latestOf(const Row &r)
{
    return BookLatest::of(r.value(1).toLongLong(), r.value(0).toLongLong(), Num(r.value(2)), Num(r.value(3)),
                          r.value(4).toInt());
}

// What the books of a posting read together before each goes on (a receipt filling the shortages
// of many goods reads what filling them needs in three statements, not a few for each goods):
// each served to its book in place of the statement it would have run, by the same key.
struct Gathered {
    QHash<qint64, QHash<Pair, StockRow>> rows;               // goods -> every stock row of it
    QHash<Pair, SqlRows> pages;                              // (goods, place) -> first page back
    QHash<qint64, QHash<Pair, std::optional<BookLatest>>> latest;  // goods -> (from, ckid) -> line
    // The unit slots of every goods item of the posting: known to the action already
    // (KnowUnitSlots), else asked for with the first read of lines.
    QList<qint64> goods;
    UnitSlots units;
    bool slotsKnown = false;
    BoundSql slotsRead;
    int slotsTicket = 0;  // asked, not taken yet
};

// The slots go with the next statement that reads (queueSlots before it, takeSlots after it), in
// its round trip.
void queueSlots(Gathered &g)
{
    if (g.slotsKnown || !g.slotsRead.sql.isEmpty())
        return;
    g.slotsRead = UnitSlots::readSql(g.goods);
    g.slotsTicket = ReadAhead(g.slotsRead.sql, g.slotsRead.params);
}

bool takeSlots(Gathered &g)
{
    if (g.slotsKnown)
        return true;
    queueSlots(g);
    bool ok = false;
    const SqlRows rows = TakeReadAheadOrRead(std::exchange(g.slotsTicket, 0), g.slotsRead.sql, g.slotsRead.params, &ok);
    if (!ok)
        return false;
    g.units.add(rows);
    g.slotsKnown = true;
    return true;
}

// The book of one goods item of a posting. Run in rounds by the posting, which gathers what the
// rounds of all its goods read (begin, then walk where earlier lines are wanted and costRound
// until settled, then finish).
class GoodsBook {
public:
    GoodsBook(const Posting &p, qint64 hpid, const ByWarehouse<StockRow> &rows, Gathered &g)
        : m_p(p), m_hpid(hpid), m_rows(rows), m_g(g) {}

    bool begin();
    bool settled() const { return m_settled; }
    // Working out costs ahead (Posting::predict), the book would have read more than it had.
    bool missed() const { return m_missed; }
    bool wantsEarlier() const { return !m_requests.isEmpty(); }
    bool hasAllRows() const { return m_allRows; }
    qint64 hpid() const { return m_hpid; }
    qint64 from() const { return m_book.from; }
    // The lines before the book that the next round costs afresh from.
    bool walk();
    // The warehouses (0: any) whose latest incoming line before the book no stock row tells, in order.
    QList<qint64> latestUnknown() const;
    void costRound();
    // False when it failed; `unheld` when the book changes a stock row the action does not hold.
    bool finish(Writes &w, bool &unheld);

private:
    bool readAllRows();
    bool readSegment(qint64 from);
    bool walkBack(const ByWarehouse<qint64> &requests);
    void learnLatest(const QList<BookLine> &older, bool toFirst);
    std::vector<qint64> warehouses() const;
    std::optional<BookLatest> latestBefore(qint64 ckid);
    bool rowTellsLatest(qint64 ckid) const;
    bool held(const Writes &w, const BookOutcome &o) const;
    // The line of that ID the book holds (an empty one for none), without copying it.
    const PostedLine &lineOf(qint64 id) const
    {
        static const PostedLine none;
        const auto it = m_lines.constFind(id);
        return it != m_lines.cend() ? *it : none;
    }

    const Posting &m_p;
    qint64 m_hpid;
    ByWarehouse<StockRow> m_rows;  // its stock rows read, of the posting's pairs or every one
    Gathered &m_g;
    bool m_allRows = false;
    StockBook m_book;
    QHash<qint64, PostedLine> m_lines;  // by ID: what the writes need beside the book lines
    // The latest incoming lines before `from`, as looked up (by warehouse, 0: any).
    qint64 m_latestFrom = -1;
    QHash<qint64, std::optional<BookLatest>> m_latest;
    std::set<qint64> m_docRows;  // warehouses: a few
    bool m_middle = false;
    ByWarehouse<qint64> m_requests;  // rows wanting the lines before the book
    BookOutcome m_o;
    int m_round = 0;
    bool m_settled = false;
    bool m_missed = false;
};

bool GoodsBook::readAllRows()
{
    if (m_allRows)
        return true;
    QHash<Pair, StockRow> rows;
    if (const auto it = m_g.rows.constFind(m_hpid); it != m_g.rows.constEnd()) {
        rows = *it;
    } else {
        BoundSql s{u"SELECT %1 WHERE KC.HPID=?"_s.arg(stockColumns(m_g.slotsKnown)), {m_hpid}};
        if (!readStock(s, rows, false, false, m_g.slotsKnown ? &m_g.units : nullptr))
            return false;
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)  // all of its goods
        m_rows.insert(it.key().first, *it);
    m_allRows = true;
    return true;
}

bool GoodsBook::readSegment(qint64 from)
{
    bool ok = false;
    queueSlots(m_g);
    const SqlRows rows = SqlRowsOf(
        u"SELECT %1 FROM DJL L WHERE L.HPID=? AND L.SHXH>=? AND L.ZDBH<>? ORDER BY L.SHXH, L.ID"_s.arg(slottedColumnsSql(u"L"_s)),
        {m_hpid, from, m_p.zdbh}, &ok);
    if (!ok || !takeSlots(m_g))
        return false;
    for (const SqlRows::Row r : rows) {
        const PostedLine l = readSlottedLine(r, m_g.units);
        m_lines.insert(l.book.id, l);
        m_book.lines << l.book;
    }
    return true;
}

// Lines before the book, read backwards until each asked row stood at or above 0 (the place it is
// then costed afresh from); the book then starts at the earliest of those places.
bool GoodsBook::walkBack(const ByWarehouse<qint64> &requests)
{
    if (!takeSlots(m_g))
        return false;
    // The asked rows, a few: what each holds going back, and the place where it stood at or
    // above 0. Looked through in a row, not hashed: they are looked at for every line read.
    struct Asked {
        qint64 ckid = 0;
        double q = 0;
        std::optional<qint64> found;
    };
    std::vector<Asked> asked;
    for (auto it = requests.cbegin(); it != requests.cend(); ++it)
        asked.push_back(Asked{it.key(), m_book.atFrom(it.key()).q, std::nullopt});
    size_t found = 0;
    QList<PostedLine> read;
    QList<BookLine> beyond;  // the rest of the last page, latest first
    // Before the book's first place (the lines at it are in the book already).
    qint64 place = m_book.from, lastId = 0, current = m_book.from;
    bool more = true;
    const auto settle = [&](qint64 at) {
        for (Asked &a : asked)
            if (!a.found && a.q >= 0)
                a.found = at, ++found;
    };
    while (found < asked.size() && more) {
        bool ok = true;
        SqlRows page;
        const int lines = lastId == 0 ? kFirstPage : kPage;
        if (lastId == 0 && m_g.pages.contains(Pair(m_hpid, place)))
            page = m_g.pages.take(Pair(m_hpid, place));
        else
            page = SqlRowsOf(walkBackSql(lines), {m_hpid, m_p.zdbh, place, place, lastId}, &ok);
        if (!ok)
            return false;
        more = page.size() == lines;
        bool done = false;
        for (const SqlRows::Row r : page) {
            const PostedLine l = readSlottedLine(r, m_g.units);
            if (done) {
                beyond << l.book;
                continue;
            }
            if (l.book.place != current) {
                settle(current);  // each row as it stood before the document at `current`
                current = l.book.place;
                if (found == asked.size()) {
                    done = true;
                    beyond << l.book;
                    continue;
                }
            }
            const StockBook::Sides s = StockBook::sidesOf(l.book);
            for (Asked &a : asked) {
                if (a.ckid == s.out)
                    a.q = Round4(a.q + Round4(s.n));
                if (a.ckid == s.in)
                    a.q = Round4(a.q - Round4(s.n));
            }
            read << l;
            place = l.book.place;
            lastId = l.book.id;
        }
    }
    settle(current);
    // Before the first line ever, every row held nothing.
    for (Asked &a : asked)
        if (!a.found)
            a.found = current;
    qint64 from = m_book.from;
    for (const Asked &a : asked)
        from = std::min(from, *a.found);
    QList<BookLine> before;
    for (auto it = read.crbegin(); it != read.crend(); ++it) {
        if (it->book.place < from)
            continue;
        m_lines.insert(it->book.id, *it);
        before << it->book;
    }
    m_book.lines = before + m_book.lines;
    m_book.from = from;
    for (const Asked &a : asked)
        m_book.starts.insert(a.ckid, *a.found);
    // The lines read run back without a gap from the old start through the new one and on: the
    // latest incoming line before the new start is among them when one came in, and none came
    // in when the walk read back to the first line. Either way no statement need ask.
    QList<BookLine> older;
    for (const PostedLine &l : std::as_const(read))
        if (l.book.place < from)
            older << l.book;
    older += beyond;
    learnLatest(older, !more);
    return true;
}

// From lines read latest first, all lines before the book's start down to the last of them: the
// latest incoming line before the start of each warehouse (0: any) the stock rows do not tell;
// nothing came in when `toFirst` (the lines run back to the first line of the goods).
void GoodsBook::learnLatest(const QList<BookLine> &older, bool toFirst)
{
    m_latest.clear();
    m_latestFrom = m_book.from;
    for (const qint64 ckid : warehouses()) {
        if (rowTellsLatest(ckid))
            continue;
        const auto in = std::find_if(older.cbegin(), older.cend(), [&](const BookLine &l) {
            return l.place < m_book.from && l.sl > 0
                && (ckid == 0 ? IncomingAny(l.djlb) : IncomingInto(l.djlb, l.ckid, l.ckid2, ckid));
        });
        if (in != older.cend())
            m_latest.insert(ckid, BookLatest::of(in->place, in->id, in->cost, in->base, in->djlb));
        else if (toFirst)
            m_latest.insert(ckid, std::nullopt);
    }
}

std::optional<BookLatest> GoodsBook::latestBefore(qint64 ckid)
{
    if (m_latestFrom != m_book.from) {
        m_latest.clear();
        m_latestFrom = m_book.from;
    }
    const auto it = m_latest.constFind(ckid);
    if (it != m_latest.constEnd())
        return *it;
    if (rowTellsLatest(ckid)) {
        const std::optional<BookLatest> latest = m_rows.value(ckid).latest;
        m_latest.insert(ckid, latest);
        return latest;
    }
    if (const auto of = m_g.latest.constFind(m_hpid); of != m_g.latest.constEnd()) {
        if (const auto gathered = of->constFind(Pair(m_book.from, ckid)); gathered != of->constEnd()) {
            m_latest.insert(ckid, *gathered);
            return *gathered;
        }
    }
    if (m_p.predict) {
        m_missed = true;
        return std::nullopt;
    }
    const OneRead r = latestSql(m_hpid, m_book.from, ckid);
    bool ok = false;
    const QSqlRecord row = SqlRecord(r.sql, r.params, &ok);
    const std::optional<BookLatest> found = row.isEmpty() ? std::nullopt : std::optional(latestOf(row));
    m_latest.insert(ckid, found);
    return found;
}

// The stock row knows its latest incoming line; it serves while that came before the book.
bool GoodsBook::rowTellsLatest(qint64 ckid) const
{
    if (ckid == 0)
        return false;
    const auto row = m_rows.constFind(ckid);
    return row != m_rows.constEnd() && row->latestKnown && (!row->latest || row->latest->place < m_book.from);
}

// Where the book may want the latest incoming line: any warehouse (0), and those of its rows and
// lines (its stock holds every row read).
std::vector<qint64> GoodsBook::warehouses() const
{
    std::vector<qint64> out = m_book.warehouses();
    out.insert(out.begin(), 0);
    return out;
}

QList<qint64> GoodsBook::latestUnknown() const
{
    QList<qint64> unknown;
    for (const qint64 ckid : warehouses())
        if (!rowTellsLatest(ckid) && !(m_latestFrom == m_book.from && m_latest.contains(ckid)))
            unknown << ckid;
    return unknown;
}

// Whether the action holds every row the book changes.
bool GoodsBook::held(const Writes &w, const BookOutcome &o) const
{
    // A few warehouses: kept in a row, each asked about once.
    std::vector<qint64> changed;
    for (auto it = o.costs.cbegin(); it != o.costs.cend(); ++it) {
        const BookLine &l = lineOf(it.key()).book;
        changed.push_back(l.ckid);
        if (l.djlb == DJLB::Transfer)
            changed.push_back(l.ckid2);
    }
    for (auto it = o.adjustments.cbegin(); it != o.adjustments.cend(); ++it)
        changed.push_back(lineOf(it.key()).book.ckid);
    for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it)
        if (w.stock.count(Pair(it.key(), m_hpid)))
            changed.push_back(it.key());
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const qint64 ckid : changed) {
        if (ckid != 0 && !HoldsStockRow(ckid, m_hpid))
            return false;
    }
    return true;
}

bool GoodsBook::begin()
{
    m_book.from = m_p.place;
    m_book.estimate = m_p.estimate;
    std::set<qint64> &docRows = m_docRows;
    const auto take = [&](const PostedLine &l, bool removed) {
        PostedLine c = l;
        c.book.place = m_p.place;
        c.book.posted = false;
        c.book.removed = removed;
        if (!removed)
            m_lines.insert(c.book.id, c);
        m_book.lines << c.book;
        const StockBook::Sides s = StockBook::sidesOf(c.book);
        for (const qint64 ckid : {s.out, s.in, c.book.djlb == DJLB::PriceAdjust ? c.book.ckid : 0})
            if (ckid)
                docRows.insert(ckid);
    };
    // In the middle of the order: what came after the document on every row of its goods.
    bool &middle = m_middle;
    middle = !m_p.estimate && std::any_of(m_p.removed.cbegin(), m_p.removed.cend(), [&](const PostedLine &l) {
        return l.hpid == m_hpid;
    });
    // A goods item a document names only since it was saved again at its place: lines of it after
    // that place in another warehouse may hang on its lines too (a shortage costed at the latest
    // receipt of any warehouse). Every row of the goods tells whether there are any.
    if (!middle && !m_p.estimate && !m_p.predict && !m_p.removed.isEmpty() && !readAllRows())
        return false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend() && !middle && !m_p.estimate; ++it)
        middle = it->zhxh > m_p.place;
    if (middle && m_p.predict)
        return false;
    if (middle && (!readAllRows() || !readSegment(m_p.place)))
        return false;
    for (const PostedLine &l : m_p.removed)
        if (l.hpid == m_hpid)
            take(l, true);
    for (const PostedLine &l : m_p.added)
        if (l.hpid == m_hpid)
            take(l, false);
    std::stable_sort(m_book.lines.begin(), m_book.lines.end(), [](const BookLine &a, const BookLine &b) {
        return a.place != b.place ? a.place < b.place : a.id < b.id;
    });
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        m_book.stock.insert(it.key(), BookRow{it->q, it->v});
    m_book.latestBefore = [this](qint64 ckid) { return latestBefore(ckid); };
    m_book.saleUnit = [this](qint64 line) -> std::optional<double> {
        if (m_p.predict) {
            m_missed = true;
            return std::nullopt;
        }
        bool found = false;
        const double unit = GetSaleLineUnitCost(line, &found);
        return found ? std::optional<double>(unit) : std::nullopt;
    };
    // The document's rows are costed afresh from its place; corrected in the middle, from where
    // each last stood at or above 0 (what it filled there is filled again, or not).
    for (const qint64 ckid : docRows) {
        if (!middle) {
            m_book.starts.insert(ckid, m_p.place);
        } else if (const std::optional<qint64> c = m_book.crossing(ckid, m_p.place)) {
            m_book.starts.insert(ckid, *c);
        } else {
            m_requests.insert(ckid, m_p.place);
        }
    }
    return true;
}

bool GoodsBook::walk()
{
    if (!readAllRows())
        return false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (!m_book.stock.contains(it.key()))
            m_book.stock.insert(it.key(), BookRow{it->q, it->v});
    return walkBack(m_requests);
}

void GoodsBook::costRound()
{
    m_o = m_book.run();
    m_requests = m_o.earlier;
    m_settled = m_requests.isEmpty() || ++m_round >= 16;
}

bool GoodsBook::finish(Writes &w, bool &unheld)
{
    unheld = false;
    const BookOutcome &o = m_o;
    const std::set<qint64> &docRows = m_docRows;
    if (!o.earlier.isEmpty())
        return false;
    // What changed, for the writes.
    for (auto it = o.costs.cbegin(); it != o.costs.cend(); ++it) {
        const PostedLine &l = lineOf(it.key());
        Writes::Cost c;
        c.cost = it.value();
        c.sl = l.book.sl;
        c.amounts = LineRulesFor(l.book.djlb).amountsFromCost;
        c.variance = l.book.variance != 0;
        // A line priced at its cost shows it whether it changed or not (its price and amounts may
        // have been typed or filled in); any other line is written when its cost changed.
        if (Round2(c.cost) == Round2(l.book.cost) && !c.variance && !(c.amounts && !l.book.posted))
            continue;
        w.costs[it.key()] = c;
        if (c.amounts)
            w.totals << l.zdbh;
    }
    if (m_p.estimate)
        return true;
    for (auto it = o.adjustments.cbegin(); it != o.adjustments.cend(); ++it)
        w.adjustments[it.key()] = std::pair(it.value(), lineOf(it.key()).baseUnit);
    // The last place posted on each row: of its last line in the book, else before the book. A
    // few rows: kept in a row of (warehouse, place).
    std::vector<std::pair<qint64, qint64>> last;
    const auto lastOf = [&last](qint64 ckid) {
        return std::find_if(last.begin(), last.end(), [ckid](const auto &e) { return e.first == ckid; });
    };
    for (const BookLine &l : std::as_const(m_book.lines)) {
        if (l.removed)
            continue;
        const StockBook::Sides s = StockBook::sidesOf(l);
        for (const qint64 ckid : {s.out, s.in, l.djlb == DJLB::PriceAdjust ? l.ckid : 0}) {
            if (!ckid)
                continue;
            if (const auto e = lastOf(ckid); e != last.end())
                e->second = std::max(e->second, l.place);
            else
                last.emplace_back(ckid, std::max<qint64>(0, l.place));
        }
    }
    for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it) {
        const StockRow now = m_rows.value(it.key());
        Writes::Move m;
        m.q = Round4(it->q - now.q);
        m.v = Round4(it->v - now.v);
        const std::optional<BookLatest> latest = o.latest.value(it.key());
        m.latest = latest ? latest->line : 0;
        const bool latestMoved = (latest ? latest->line : 0) != (now.latest ? now.latest->line : 0);
        const auto lastPlace = lastOf(it.key());
        m.place = lastPlace != last.end() ? lastPlace->second : std::max<qint64>(0, m_book.from - 1);
        if (!docRows.count(it.key()) && m.q == 0 && m.v == 0 && !latestMoved && m.place == now.zhxh)
            continue;
        w.stock[Pair(it.key(), m_hpid)] = m;
    }
    for (const PostedLine &l : m_p.added)
        if (l.hpid == m_hpid)
            addSecondary(w.stock, l, 1);
    for (auto &[pair, m] : w.stock) {
        if (pair.second != m_hpid || m.latest)
            continue;
        const StockRow now = m_rows.value(pair.first);  // a row the book kept: its latest line stays
        m.latest = now.latest ? now.latest->line : 0;
        m.place = now.zhxh;
    }
    unheld = !m_p.predict && !held(w, o);  // worked out ahead, the posting itself asks
    return true;
}

// Before the books that want earlier lines walk back: every stock row of their goods and the first
// page of each walk, in a statement each.
bool gatherWalks(const QList<GoodsBook *> &walking, const QString &zdbh, Gathered &g)
{
    queueSlots(g);
    QList<qint64> goods;
    QList<OneRead> pages;
    QList<Pair> keys;
    for (const GoodsBook *b : walking) {
        if (!b->hasAllRows() && !g.rows.contains(b->hpid()))
            goods << b->hpid();
        if (!g.pages.contains(Pair(b->hpid(), b->from()))) {
            pages << OneRead{walkBackSql(kFirstPage), {b->hpid(), zdbh, b->from(), b->from(), 0}};
            keys << Pair(b->hpid(), b->from());
        }
    }
    // Every row of those goods is asked for first, without waiting, so that the reads after it
    // see them held: a correction reaching rows the action did not hold then needs no second
    // posting. Only goods nothing was read of yet (a book in the middle read its rows before).
    std::optional<GoodsHoldAhead> hold;
    if (!goods.isEmpty())
        hold.emplace(goods);
    // The stock rows go ahead with the pages: neither waits for the other's answer. Their latest
    // lines' ratios come from the slots, which go in the same trip.
    BoundSql rowsRead{u"SELECT %1 WHERE 1=1"_s.arg(stockColumns(true)), {}};
    int rowsTicket = 0;
    if (!goods.isEmpty()) {
        AppendInCondition(rowsRead, u"KC.HPID"_s, goods);
        rowsTicket = ReadAhead(rowsRead.sql, rowsRead.params);
    }
    QList<SqlRows> read;
    if (!pages.isEmpty() && !ReadTogether(pages, read))
        return false;
    if (hold && !hold->take())
        return false;
    if (!goods.isEmpty()) {
        bool ok = false;
        const SqlRows records = TakeReadAheadOrRead(rowsTicket, rowsRead.sql, rowsRead.params, &ok);
        if (!ok || !takeSlots(g))
            return false;
        QHash<Pair, StockRow> rows;
        takeStockRows(records, rows, &g.units);
        for (const qint64 hpid : std::as_const(goods))
            g.rows[hpid];  // a goods item without a stock row has none to read either
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            g.rows[it.key().second].insert(it.key(), it.value());
    }
    if (!takeSlots(g))
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Latest first, as the walk reads them; by (place, ID) read once per row, not per comparison.
        using PlaceAndId = std::pair<qint64, qint64>;
        QList<std::pair<PlaceAndId, qsizetype>> order;
        order.reserve(read.at(i).size());
        for (qsizetype j = 0; j < read.at(i).size(); ++j) {
            const SqlRows::Row r = read.at(i).at(j);
            order.append({PlaceAndId(r.value(11).toLongLong(), r.value(0).toLongLong()), j});
        }
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::vector<qsizetype> latestFirst;
        latestFirst.reserve(size_t(order.size()));
        for (const auto &o : std::as_const(order))
            latestFirst.push_back(o.second);
        g.pages.insert(keys.at(i), read.at(i).pick(std::move(latestFirst)));
    }
    return true;
}

// Once they have walked back: the latest incoming line before each book that its stock rows do
// not tell, per warehouse and of any, in one statement.
bool gatherLatest(const QList<GoodsBook *> &walking, Gathered &g)
{
    QList<OneRead> asks;
    QList<std::pair<qint64, Pair>> keys;
    for (const GoodsBook *b : walking) {
        for (const qint64 ckid : b->latestUnknown()) {
            if (g.latest.value(b->hpid()).contains(Pair(b->from(), ckid)))
                continue;
            asks << latestSql(b->hpid(), b->from(), ckid);
            keys << std::pair(b->hpid(), Pair(b->from(), ckid));
        }
    }
    QList<SqlRows> read;
    if (asks.isEmpty() || !ReadTogether(asks, read))
        return asks.isEmpty();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const SqlRows &rows = read.at(i);
        g.latest[keys.at(i).first].insert(keys.at(i).second,
                                          rows.isEmpty() ? std::nullopt : std::optional(latestOf(rows.first())));
    }
    return true;
}

}  // namespace

QString LineColumnsSql(const QString &line)
{
    return u"%1.ID, %1.DJLB, %1.HPID, %1.CKID, %1.CKID2, %1.SL, %1.CBJE, %1.FSL, %2 AS DWGX, %1.YDID, %1.CBCY, %1.SHXH, "
           "%1.ZDBH, %1.ZHDJ, %1.ZHJE, %1.JE, CASE WHEN %1.DJLB=10 THEN (SELECT D.DWID FROM DDW D WHERE D.HPID=%1.HPID "
           "AND D.XM=0) END AS JBDW"_s.arg(line, UnitRatioSql(line));
}

namespace {

template <typename Row>
PostedLine readPostedLine(const Row &r)
{
    PostedLine l = postedLineOf(r, r.value(8).isNull() ? 1.0 : Num(r.value(8)));
    l.baseUnit = WholeNumber(r.value(16));
    return l;
}

}  // namespace

PostedLine ReadPostedLine(const SqlRows::Row &r) { return readPostedLine(r); }
PostedLine ReadPostedLine(const QSqlRecord &r) { return readPostedLine(r); }

bool ReadDocumentLines(const QString &zdbh, QList<PostedLine> &lines)
{
    bool ok = false;
    for (const SqlRows::Row r : SqlRowsOf(u"SELECT %1 FROM DJL L WHERE L.ZDBH=? ORDER BY L.ID"_s.arg(LineColumnsSql(u"L"_s)),
                                          {zdbh}, &ok)) {
        const PostedLine l = ReadPostedLine(r);
        if (l.hpid != 0)
            lines << l;
    }
    return ok;
}

namespace {

// The posting once, from what is stored now: false when it failed; goods whose books change stock
// rows the action does not hold in `unheld`, and then nothing written.
bool postOnce(const Posting &p, QHash<qint64, double> *costs, QList<qint64> &unheld)
{
    // The goods, in key order, and the stock rows of the lines' pairs, read in one statement.
    StockRowsRead read;
    for (const QList<PostedLine> *set : {&p.added, &p.removed})
        for (const PostedLine &l : *set)
            read.add(l.hpid, l.book.ckid, l.book.ckid2, l.book.djlb);
    // The books of all goods go round by round; what the rounds need from before their books is
    // read for all of them together.
    Gathered g;
    g.goods = read.goods;
    if (g_slotsKnown.scope != 0 && g_slotsKnown.scope == DeferredScope()
        && std::all_of(g.goods.cbegin(), g.goods.cend(), [](qint64 hpid) { return g_slotsKnown.goods.contains(hpid); })) {
        g.units = g_slotsKnown.units;
        g.slotsKnown = true;
    }
    const BoundSql s = read.sql(g.slotsKnown);
    const QList<qint64> &goods = read.goods;
    QHash<Pair, StockRow> pairs;
    if (!goods.isEmpty() && !readStock(s, pairs, true, p.predict, g.slotsKnown ? &g.units : nullptr))
        return false;
    QHash<qint64, ByWarehouse<StockRow>> rowsOf;  // goods -> its rows read
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        rowsOf[it.key().second].insert(it.key().first, *it);
    std::vector<std::unique_ptr<GoodsBook>> books;
    for (const qint64 hpid : std::as_const(goods)) {
        books.push_back(std::make_unique<GoodsBook>(p, hpid, rowsOf.value(hpid), g));
        if (!books.back()->begin())
            return false;
    }
    for (;;) {
        QList<GoodsBook *> running, walking;
        for (const auto &b : books) {
            if (b->settled())
                continue;
            running << b.get();
            if (b->wantsEarlier())
                walking << b.get();
        }
        if (running.isEmpty())
            break;
        if (!walking.isEmpty()) {
            if (p.predict)
                return false;
            if (!gatherWalks(walking, p.zdbh, g))
                return false;
            for (GoodsBook *b : std::as_const(walking))
                if (!b->walk())
                    return false;
            if (!gatherLatest(walking, g))
                return false;
        }
        for (GoodsBook *b : std::as_const(running))
            b->costRound();
    }
    Writes w;
    for (const auto &b : books) {
        if (b->missed())
            return false;
        bool bookUnheld = false;
        if (!b->finish(w, bookUnheld))
            return false;
        if (bookUnheld)
            unheld << b->hpid();
    }
    if (!unheld.isEmpty())
        return true;
    if (costs) {
        for (const PostedLine &l : p.added) {
            const auto it = w.costs.find(l.book.id);
            costs->insert(l.book.id, it != w.costs.end() ? it->second.cost : Round2(l.book.cost));
        }
    }
    return p.dryRun || p.predict || w.write();
}

}  // namespace

void ReadStockRowsAhead(const Document &doc, bool slotted)
{
    StockRowsRead read;
    for (const DocLine &l : doc.lines)
        if (l.HPID != 0)  // as the posting reads the stored lines
            read.add(l.HPID, l.CKID, l.CKID2, l.DJLB != 0 ? l.DJLB : doc.header.DJLB);
    if (read.goods.isEmpty())
        return;
    const BoundSql s = read.sql(slotted);
    const int ticket = ReadAhead(s.sql, s.params);
    g_stockAhead = ticket != 0 ? StockRowsAhead{DeferredScope(), ticket, s, std::nullopt} : StockRowsAhead();
}

void KnowUnitSlots(const QList<qint64> &goods, const UnitSlots &units)
{
    g_slotsKnown = DeferredScope() != 0 ? SlotsKnown{DeferredScope(), goods, units} : SlotsKnown();
}

bool Post(const Posting &p, QHash<qint64, double> *costs)
{
    QList<qint64> unheld;
    if (!postOnce(p, costs, unheld))
        return false;
    if (unheld.isEmpty() || p.predict)
        return unheld.isEmpty();
    // A correction carried into stock rows the action does not hold (a transfer took the shortage
    // it fills into another warehouse): every row of those goods is taken now, if no other action
    // holds one, and the posting runs again from what is stored once they are held. Otherwise the
    // action runs again, holding them from its start.
    if (TryHoldGoodsNow(unheld)) {
        unheld.clear();
        if (!postOnce(p, costs, unheld))
            return false;
        if (unheld.isEmpty())
            return true;
    }
    if (!ActionClashed()) {
        for (const qint64 hpid : std::as_const(unheld))
            HoldGoodsNextTime(hpid);
        NoteActionClash();
    }
    return false;
}

bool TakeOut(const QList<PostedLine> &lines)
{
    std::map<Pair, Writes::Move> moves;
    for (const PostedLine &l : lines) {
        const BookLine &b = l.book;
        if (b.djlb == DJLB::PriceAdjust) {
            if (b.ckid)
                moves[Pair(b.ckid, l.hpid)].v += Round4(b.newValue - b.oldValue);
            continue;
        }
        // What posting it moved: out of one warehouse and, or, into the other.
        const StockBook::Sides s = StockBook::sidesOf(b);
        const double c = b.base < 0 ? -b.cost : b.cost;
        if (s.out) {
            Writes::Move &m = moves[Pair(s.out, l.hpid)];
            m.q -= Round4(s.n), m.v -= Round4(c);
        }
        if (s.in) {
            Writes::Move &m = moves[Pair(s.in, l.hpid)];
            m.q += Round4(s.n), m.v += Round4(c - b.variance);
        }
        addSecondary(moves, l, 1);
    }
    // A reversal never makes a row; it takes out of the rows there are.
    for (const auto &[p, m] : moves)
        if (!UpdateKC(p.second, p.first, 0, m.q, m.v, m.f))
            return false;
    return true;
}

}  // namespace kalmor::books
