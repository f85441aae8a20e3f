#include "core/books/StockBook.h"

#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/db/StockKinds.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kalmor {

BookSides SidesOf(const BookLine &l)
{
    BookSides s;
    const StockKind &kind = StockKindOf(l.djlb);
    const int sign = kind.sign();
    if (sign == 0 || l.ckid == 0)
        return s;
    s.any = true;
    s.n = Round4(std::abs(l.base));
    const double here = sign * l.base;  // what the line's own warehouse gains
    if (kind.move == StockMove::Across && l.ckid2 != 0) {
        // A transfer of negative quantity goes the other way round.
        if (here < 0)
            s.out = l.ckid, s.in = l.ckid2, s.receiving = true;
        else
            s.out = l.ckid2, s.in = l.ckid;
        return s;
    }
    if (here < 0)
        s.out = l.ckid;
    else
        s.in = l.ckid;
    return s;
}

bool CountsAsLatest(const BookLine &l, const BookSides &s)
{
    if (l.sl <= 0 || s.in == 0 || s.n <= 0)
        return false;
    return s.receiving || StockKindOf(l.djlb).move == StockMove::In;
}

namespace {

// Costs are stored with the line's sign: a line of negative quantity holds a negative cost.
double magnitude(const BookLine &l, double v) { return l.base < 0 ? -v : v; }

bool revalues(const BookLine &l) { return StockKindOf(l.djlb).move == StockMove::Revalue; }

// A row holding q (rounded) lets n units go out at its average unless they are more than it holds.
bool goesShort(double q, double n) { return !(q > 0 && n <= q); }

// A line coming in at what the stock is worth (a sales return at or after the changed place).
bool costedByStock(const BookLine &l, const BookSides &s, qint64 changedFrom)
{
    return !s.out && StockKindOf(l.djlb).cost != StockCost::OwnAmount && l.place >= changedFrom;
}

}  // namespace

LineMove MoveOf(const BookLine &l, double cost, double variance, double fsl)
{
    LineMove m;
    if (revalues(l)) {
        m.in.ckid = l.ckid;
        m.in.v = Round4(cost);
        return m;
    }
    const BookSides s = SidesOf(l);
    if (!s.any)
        return m;
    if (s.out) {
        m.out.ckid = s.out;
        m.out.q = -s.n;
        m.out.v = -Round4(magnitude(l, cost));
    }
    if (s.in) {
        m.in.ckid = s.in;
        m.in.q = s.n;
        m.in.v = Round4(magnitude(l, cost - variance));
    }
    // The secondary units go by the category, not by the sign of the quantity: its own warehouse
    // is the out side of a transfer unless the quantity turned it round.
    const bool across = StockKindOf(l.djlb).move == StockMove::Across && l.ckid2 != 0;
    RowMove &own = across ? (s.receiving ? m.out : m.in) : (s.out ? m.out : m.in);
    own.f = StockKindOf(l.djlb).sign() * fsl;
    if (across)
        (s.receiving ? m.in : m.out).f = fsl;
    return m;
}

LineMove PostedMove(const BookLine &l, double fsl)
{
    return revalues(l) ? MoveOf(l, l.newValue - l.oldValue, 0, fsl) : MoveOf(l, l.cost, l.variance, fsl);
}

BookRow RowBefore(BookRow r, qint64 ckid, const QList<BookLine> &lines)
{
    for (const BookLine &l : lines) {
        if (!l.posted)
            continue;
        const LineMove m = PostedMove(l);
        for (const RowMove &side : {m.out, m.in}) {
            if (side.ckid != ckid)
                continue;
            r.q = Round4(r.q - side.q);
            r.v = Round4(r.v - side.v);
        }
    }
    return r;
}

namespace {

// A short part of a line gone out beyond the stock, waiting to be filled: `line` 0 for the
// shortage a row held where the pass started, whose lines the pass does not know.
struct Part {
    qint64 line = 0;
    double open = 0;  // base units still short
    double pv = 0;    // what they stand at in the row (their provisional cost)
    bool carried = false;
};

struct Row {
    double q = 0, v = 0;
    std::optional<BookLatest> latest;  // set by a line of the pass
    std::deque<Part> parts;            // earliest first
};

class Pass {
public:
    Pass(const QList<BookLine> &lines, const BookStart &start) : m_lines(lines), m_start(start) {}
    BookOutcome run();

private:
    Row &row(qint64 ckid);
    std::optional<BookLatest> before(qint64 ckid);
    double fallback(qint64 ckid);
    double goOut(Row &r, const BookLine &l, const BookSides &s);
    double amountIn(Row &r, const BookLine &l, const BookSides &s, double outCost);
    double comeIn(Row &r, const BookLine &l, const BookSides &s, double a);
    std::optional<double> saleUnit(const BookLine &ret);
    void revalue(const BookLine &l);

    const QList<BookLine> &m_lines;
    const BookStart &m_start;
    ByWarehouse<Row> m_rows;
    QHash<qint64, double> m_cost;  // every line of the pass: its cost so far, as a magnitude
    QHash<qint64, const BookLine *> m_byId;
    std::optional<BookLatest> m_anyInPass;              // the latest incoming line of the pass
    BookOutcome m_out;
};

Row &Pass::row(qint64 ckid)
{
    auto it = m_rows.find(ckid);
    if (it != m_rows.end())
        return *it;
    Row r;
    const BookRow at = m_start.rows.value(ckid);
    r.q = Round4(at.q);
    r.v = Round2(at.v);
    if (r.q < 0)
        r.parts.push_back(Part{0, -r.q, -r.v, false});
    return *m_rows.insert(ckid, r);
}

std::optional<BookLatest> Pass::before(qint64 ckid) { return m_start.latestBefore.value(ckid); }

// The unit cost of the latest goods to come into the warehouse, else into any, else 0.
double Pass::fallback(qint64 ckid)
{
    if (const std::optional<BookLatest> &own = row(ckid).latest)
        return own->unit;
    if (const std::optional<BookLatest> b = before(ckid))
        return b->unit;
    if (m_anyInPass)
        return m_anyInPass->unit;
    const std::optional<BookLatest> any = before(0);
    return any ? any->unit : 0.0;
}

double Pass::goOut(Row &r, const BookLine &l, const BookSides &s)
{
    const double q = Round4(r.q), n = s.n;
    double cost = 0, shortQty = 0, pv = 0;
    if (!goesShort(q, n)) {
        cost = n < q ? Round2(r.v * n / q) : r.v;  // the last units take whatever is left
    } else {
        shortQty = q > 0 ? Round4(n - q) : n;
        pv = Round2(shortQty * fallback(s.out));
        cost = Round2((q > 0 ? r.v : 0) + pv);
    }
    r.q = Round4(r.q - n);
    r.v = Round2(r.v - cost);
    if (shortQty > 0)
        r.parts.push_back(Part{l.id, shortQty, pv, StockKindOf(l.djlb).carried});
    return cost;
}

// What a sales return's sale stands at, per base unit, when the sale was posted before it.
std::optional<double> Pass::saleUnit(const BookLine &ret)
{
    if (ret.djlb != DJLB::SalesReturn || ret.ydid == 0)
        return std::nullopt;
    if (m_byId.isEmpty())
        for (const BookLine &l : m_lines)
            m_byId.insert(l.id, &l);
    if (const BookLine *sale = m_byId.value(ret.ydid)) {
        if (sale->djlb != DJLB::Sale || sale->base <= 0 || sale->place >= ret.place)
            return std::nullopt;
        return m_cost.value(sale->id) / sale->base;
    }
    const auto it = m_start.saleUnits.constFind(ret.ydid);
    return it != m_start.saleUnits.cend() ? std::optional(*it) : std::nullopt;
}

double Pass::amountIn(Row &r, const BookLine &l, const BookSides &s, double outCost)
{
    if (s.out)
        return outCost;  // a transfer brings what it took out
    if (!costedByStock(l, s, m_start.changedFrom))
        return Round2(magnitude(l, l.cost));
    // Back at what the stock is worth.
    std::optional<double> unit;
    if (Round4(r.q) > 0)
        unit = r.v / r.q;
    else
        unit = saleUnit(l);
    return Round2(unit.value_or(fallback(s.in)) * s.n);
}

// Brings `a` for s.n units into the row, filling its short parts first; the variance of the line.
double Pass::comeIn(Row &r, const BookLine &l, const BookSides &s, double a)
{
    const double n = s.n;
    double variance = 0;
    if (Round4(r.q) >= 0 || r.parts.empty()) {
        r.q = Round4(r.q + n);
        r.v = Round2(r.v + a);
        return variance;
    }
    double filled = 0, allocated = 0, shares = 0;
    size_t done = 0;  // parts filled whole
    while (Round4(n - filled) > 0 && done < r.parts.size()) {
        Part &p = r.parts[done];
        const double k = std::min(p.open, Round4(n - filled));
        const bool whole = Round4(p.open - k) <= 0;
        filled = Round4(filled + k);
        const double alloc = Round2((filled >= n ? a : Round2(filled * a / n)) - allocated);
        allocated = Round2(allocated + alloc);
        const double share = whole ? p.pv : Round2(p.pv * k / p.open);
        const double delta = Round2(alloc - share);
        if (p.line != 0) {
            if (p.carried)
                variance = Round2(variance + delta);  // the transfer stays as it went out
            else
                m_cost[p.line] = Round2(m_cost.value(p.line) + delta);  // costed again
        }
        shares = Round2(shares + share);
        if (!whole) {
            p.open = Round4(p.open - k);
            p.pv = Round2(p.pv - share);
            break;
        }
        ++done;
    }
    r.parts.erase(r.parts.begin(), r.parts.begin() + std::ptrdiff_t(done));
    r.q = Round4(r.q + n);
    r.v = Round2(r.v + shares + a - allocated);
    return variance;
}

void Pass::revalue(const BookLine &l)
{
    if (l.ckid == 0)
        return;
    Row &r = row(l.ckid);
    BookAdjustment a;
    const double q = Round4(r.q);
    a.sl = Round2(l.sl);
    if (q > 0) {
        a.sl = Round2(q);
        // The new value entered while the quantity is the one it was typed for, else the new unit
        // value times the quantity.
        a.zhje = l.newUnit && Round2(l.typedBase) != Round2(q) ? Round2(*l.newUnit * q) : Round2(l.newValue);
        a.je = r.v;
        a.dj = Round4(r.v / q);
        r.v = a.zhje;
    } else {
        a.zhje = a.je = Round2(l.newValue);  // a row holding nothing keeps its value
    }
    if (l.place >= m_start.changedFrom)
        m_out.adjustments.insert(l.id, a);
}

BookOutcome Pass::run()
{
    for (auto it = m_start.rows.cbegin(); it != m_start.rows.cend(); ++it)
        row(it.key());
    for (const BookLine &l : m_lines) {
        if (revalues(l)) {
            revalue(l);
            continue;
        }
        const BookSides s = SidesOf(l);
        if (!s.any)
            continue;
        double cost = 0;
        if (s.out)
            cost = goOut(row(s.out), l, s);
        if (s.in) {
            Row &r = row(s.in);
            const double a = amountIn(r, l, s, cost);
            const double variance = comeIn(r, l, s, a);
            if (!s.out)
                cost = a;
            if (l.place >= m_start.changedFrom)
                m_out.variances.insert(l.id, magnitude(l, variance));
            if (CountsAsLatest(l, s)) {
                r.latest = BookLatest::of(l.place, l.id, a, s.n);
                m_anyInPass = r.latest;
            }
        }
        m_cost.insert(l.id, cost);
    }
    for (const BookLine &l : m_lines)
        if (m_cost.contains(l.id))
            m_out.costs.insert(l.id, magnitude(l, m_cost.value(l.id)));
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        m_out.rows.insert(it.key(), BookRow{it->q, it->v});
        if (it->latest)
            m_out.latest.insert(it.key(), it->latest);
    }
    return m_out;
}

}  // namespace

BookAsks AsksOf(const QList<BookLine> &lines, const BookStart &start)
{
    // The pass's own steps on quantities: where a line goes out beyond its row, and where a line
    // comes in at what the stock is worth, it takes the latest unit cost (Pass::fallback) and, a
    // sales return into a row holding nothing, its sale's.
    BookAsks asks;
    ByWarehouse<double> q;
    bool anyIn = false;  // a line of the pass came in as the latest
    QSet<qint64> ids;
    for (const BookLine &l : lines)
        ids.insert(l.id);
    const auto rowQ = [&](qint64 ckid) -> double & {
        auto it = q.find(ckid);
        return it != q.end() ? *it : *q.insert(ckid, Round4(start.rows.value(ckid).q));
    };
    const auto fallback = [&](qint64 ckid) {
        if (asks.setsLatest.contains(ckid))
            return;
        bool &orAny = asks.latest[ckid];
        orAny = orAny || !anyIn;
    };
    for (const BookLine &l : lines) {
        if (revalues(l))
            continue;
        const BookSides s = SidesOf(l);
        if (!s.any)
            continue;
        if (s.out) {
            double &r = rowQ(s.out);
            if (goesShort(Round4(r), s.n))
                fallback(s.out);
            r = Round4(r - s.n);
        }
        if (s.in) {
            double &r = rowQ(s.in);
            if (costedByStock(l, s, start.changedFrom)) {
                if (Round4(r) <= 0 && l.djlb == DJLB::SalesReturn && l.ydid != 0 && !ids.contains(l.ydid)
                    && !asks.saleLines.contains(l.ydid))
                    asks.saleLines << l.ydid;
                fallback(s.in);
            }
            r = Round4(r + s.n);
            if (CountsAsLatest(l, s)) {
                asks.setsLatest.insert(s.in);
                anyIn = true;
            }
        }
    }
    return asks;
}

BookOutcome RunBook(const QList<BookLine> &lines, const BookStart &start)
{
    return Pass(lines, start).run();
}

}  // namespace kalmor
