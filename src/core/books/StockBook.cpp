#include "core/books/StockBook.h"

#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "core/db/Money.h"
#include "core/books/StockCosting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kalmor {

namespace {

// How far a pin is moved to measure how the fills move with it. Measured through amounts rounded
// to the cent, a slope is a ten-thousandth out; where the fills come back almost whole (a round
// of transfers giving back all but a few thousandths of what it takes) that is a good part of
// what the step solves by, and the slopes are measured again over a wider step.
constexpr double kSlopeStep = 100.0;
constexpr double kWideSlopeStep = 10000.0;
// I - J is taken as that near singular where its smallest pivot is below a hundredth.
constexpr double kNearlySingular = 0.01;
// Newton's steps toward where a set of carried lines settles, passes taking each at what it ended
// with after them, and rounds of single cents after those.
constexpr int kNewtonSteps = 6;
constexpr int kPolishPasses = 24;
constexpr int kLastCentRounds = 8;

// The search for sets that nothing near where the steps end settles: passes from what their lines
// went out at.
constexpr int kMaxPasses = 24;
// Passes taking each carried line at what it ended with, to settle the last cents.
constexpr int kLastCents = 8;
// Rounds of moving settled carried lines up a cent while they still settle: each a pass per line,
// enough for the few cents that can lie between the passes' end and the dearest set near it.
constexpr int kClimbRounds = 16;
// How near its pin a carried line settling at what it went out at is taken back there.
constexpr double kNearNothing = 0.05;
// Carried lines moved a cent together at most (each set of moves costs a pass of the book), and
// the passes the others take to follow one of them moved.
constexpr int kMovedTogether = 3;
constexpr int kFollowPasses = 8;
// Carried lines settled together at most (each costs a pass of the book).
constexpr qsizetype kSolvedTogether = 24;

// Whether `a` holds the larger pin on the first line (by ID) where the two differ.
bool morePins(const QHash<qint64, double> &a, const QHash<qint64, double> &b)
{
    QList<qint64> ids = a.keys();
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            ids << it.key();
    std::sort(ids.begin(), ids.end());
    for (const qint64 id : std::as_const(ids))
        if (Round2(a.value(id)) != Round2(b.value(id)))
            return Round2(a.value(id)) > Round2(b.value(id));
    return false;
}

// x solving M x = b, for the n x (n + 1) matrix [M | b] held row by row (M is I - J, or the normal
// equations of part of it); none when it is singular.
std::optional<std::vector<double>> solveLinear(std::vector<double> m, int n)
{
    const int w = n + 1;
    for (int c = 0; c < n; ++c) {
        int best = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(m[size_t(r * w + c)]) > std::abs(m[size_t(best * w + c)]))
                best = r;
        if (std::abs(m[size_t(best * w + c)]) < 1e-9)
            return std::nullopt;
        for (int k = 0; k < w; ++k)
            std::swap(m[size_t(c * w + k)], m[size_t(best * w + k)]);
        for (int r = 0; r < n; ++r) {
            if (r == c)
                continue;
            const double f = m[size_t(r * w + c)] / m[size_t(c * w + c)];
            for (int k = c; k < w; ++k)
                m[size_t(r * w + k)] -= f * m[size_t(c * w + k)];
        }
    }
    std::vector<double> x(size_t(n), 0.0);
    for (int r = 0; r < n; ++r)
        x[size_t(r)] = m[size_t(r * w + n)] / m[size_t(r * w + r)];
    return x;
}

// Brings the n rows of `m`, each `width` wide, to reduced row echelon form over their first n
// columns, a pivot smaller than `tiny` taken as none: the pivot column of each row that has one.
// `smallest`, when given, takes the smallest pivot (0 where a column had none): how near singular
// the n x n part is.
std::vector<int> reduceRows(std::vector<double> &m, int n, int width, double tiny, double *smallest = nullptr)
{
    std::vector<int> pivotCol;
    if (smallest)
        *smallest = std::numeric_limits<double>::infinity();
    for (int c = 0, r = 0; c < n && r < n; ++c) {
        int best = r;
        for (int k = r + 1; k < n; ++k)
            if (std::abs(m[size_t(k * width + c)]) > std::abs(m[size_t(best * width + c)]))
                best = k;
        if (std::abs(m[size_t(best * width + c)]) < tiny) {
            if (smallest)
                *smallest = 0;
            continue;
        }
        for (int k = 0; k < width; ++k)
            std::swap(m[size_t(r * width + k)], m[size_t(best * width + k)]);
        const double d = m[size_t(r * width + c)];
        if (smallest)
            *smallest = std::min(*smallest, std::abs(d));
        for (int k = 0; k < width; ++k)
            m[size_t(r * width + k)] /= d;
        for (int k = 0; k < n; ++k) {
            if (k == r)
                continue;
            const double f = m[size_t(k * width + c)];
            if (f != 0)
                for (int j = 0; j < width; ++j)
                    m[size_t(k * width + j)] -= f * m[size_t(r * width + j)];
        }
        pivotCol.push_back(c);
        ++r;
    }
    return pivotCol;
}

// How near singular the n x n part of `m` (rows `width` wide) is: its smallest pivot.
double smallestPivot(std::vector<double> m, int n, int width)
{
    double smallest = 0;
    reduceRows(m, n, width, std::numeric_limits<double>::min(), &smallest);
    return smallest;
}

// x solving (I - J) x = b for the n x (n + 1) matrix [I - J | b] held row by row, where I - J
// may be singular (costs that come round whole: any of them settles the round): the columns
// without a pivot take 0. None when no x solves it.
std::optional<std::vector<double>> solveFreeAtZero(std::vector<double> m, int n)
{
    // Slopes measured through amounts rounded to the cent are a ten-thousandth out at most.
    const std::vector<int> pivotCol = reduceRows(m, n, n + 1, 1e-3);
    const int r = int(pivotCol.size());
    for (int k = r; k < n; ++k)
        if (std::abs(m[size_t(k * (n + 1) + n)]) > 0.05)
            return std::nullopt;
    std::vector<double> x(size_t(n), 0.0);
    for (int k = 0; k < r; ++k)
        x[size_t(pivotCol[size_t(k)])] = m[size_t(k * (n + 1) + n)];
    return x;
}

// y bringing Σ y[k] cols[k] nearest `rhs` (least squares): the normal equations (CᵀC) y = Cᵀ rhs;
// none when they are singular.
std::optional<std::vector<double>> leastSquares(const std::vector<std::vector<double>> &cols, const std::vector<double> &rhs)
{
    const int k = int(cols.size());
    std::vector<double> g(size_t(k * (k + 1)), 0.0);
    for (int r = 0; r < k; ++r) {
        for (int q = 0; q < k; ++q)
            for (size_t i = 0; i < rhs.size(); ++i)
                g[size_t(r * (k + 1) + q)] += cols[size_t(r)][i] * cols[size_t(q)][i];
        for (size_t i = 0; i < rhs.size(); ++i)
            g[size_t(r * (k + 1) + k)] += cols[size_t(r)][i] * rhs[i];
    }
    return solveLinear(std::move(g), k);
}

// A step for the n x (n + 1) matrix [I - J | b] whose solution moves no pin by a cent, though the
// lines are cents from settling: the pin that moves the others most (the column of I - J of largest
// norm) held where it stands, the others moved by least squares. Where a cent on one line moves
// another by far more (a transfer of a few units pricing one of hundreds), the exact step takes up
// the gap with a fraction of a cent on that line, which rounding loses: the others must close it.
std::optional<std::vector<double>> solveHoldingStiffest(const std::vector<double> &m, int n)
{
    if (n < 2)
        return std::nullopt;
    const int w = n + 1;
    const auto column = [&](int c) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            v[size_t(r)] = m[size_t(r * w + c)];
        return v;
    };
    int held = 0;
    double widest = -1;
    for (int c = 0; c < n; ++c) {
        double norm = 0;
        for (const double x : column(c))
            norm += x * x;
        if (norm > widest)
            widest = norm, held = c;
    }
    std::vector<int> moved;
    std::vector<std::vector<double>> cols;
    for (int c = 0; c < n; ++c)
        if (c != held)
            moved.push_back(c), cols.push_back(column(c));
    const std::optional<std::vector<double>> y = leastSquares(cols, column(n));
    if (!y)
        return std::nullopt;
    std::vector<double> x(size_t(n), 0.0);
    for (size_t a = 0; a < moved.size(); ++a)
        x[size_t(moved[a])] = (*y)[a];
    return x;
}

bool fromStock(int djlb) { return LineRulesFor(djlb).cost == LineCost::FromStock; }

// A line coming in whose cost the books work out (what a transfer took out of its other
// warehouse, a sales return's from its sale or the stock), not one it brings itself.
bool costFromBooks(int djlb) { return djlb == DJLB::Transfer || djlb == DJLB::SalesReturn; }

bool incomingCategory(int djlb)
{
    return djlb == DJLB::PurchaseReceipt || djlb == DJLB::SalesReturn || djlb == DJLB::OtherIn || djlb == DJLB::Surplus
        || djlb == DJLB::OpeningStock || djlb == DJLB::AssemblyIn;
}

using Sides = StockBook::Sides;

}  // namespace

// A transfer moves out of one warehouse into the other, a line of negative quantity the other way
// round.
StockBook::Sides StockBook::sidesOf(const BookLine &l)
{
    Sides s;
    const int sign = StockSign(l.djlb);
    if (sign == 0 || l.ckid == 0)
        return s;
    s.any = true;
    s.n = std::abs(l.base);
    const double here = sign * l.base;  // what the line's own warehouse gains
    if (l.djlb == DJLB::Transfer && l.ckid2 != 0) {
        if (here < 0) {
            s.out = l.ckid, s.in = l.ckid2, s.inIsReceiving = true;
        } else {
            s.out = l.ckid2, s.in = l.ckid;
        }
        return s;
    }
    if (here < 0)
        s.out = l.ckid;
    else
        s.in = l.ckid;
    return s;
}

namespace {

// The line coming in makes itself the latest incoming cost of its warehouse.
bool countsAsLatest(const BookLine &l, const Sides &s)
{
    if (l.sl <= 0 || s.in == 0 || s.n <= 0)
        return false;
    return l.djlb == DJLB::Transfer ? s.inIsReceiving : incomingCategory(l.djlb);
}

double magnitude(const BookLine &l, double cost) { return l.base < 0 ? -cost : cost; }
double signedCost(const BookLine &l, double magnitude) { return l.base < 0 ? -magnitude : magnitude; }

}  // namespace

// A pass's rows: named outside the unnamed namespace, as a member of StockBook::Pass holds them.
namespace stockbook {

// A short part of an outgoing line waiting to be filled.
struct Part {
    qint64 line = 0;
    double open = 0;  // base units still short
    double pv = 0;    // what they are worth in the row now (at the provisional unit cost)
    qint64 into = 0;  // the row a carried line went into (0: it went into none)
};

struct Row {
    BookRow s;
    bool computed = false;
    QList<Part> parts;       // earliest first
    double unknown = 0;      // units short before the book started costing the row
    std::optional<BookLatest> latest, latestOld;  // in the book; else the one before it
};

}  // namespace stockbook

namespace {
using stockbook::Part;
using stockbook::Row;
}  // namespace

struct StockBook::Pass {
    ByWarehouse<Row> rows;
    QHash<qint64, double> base;      // computed outgoing line -> its cost when it went out
    QHash<qint64, double> adj;       // -> what filling its short parts added since
    QHash<qint64, double> pin;       // -> what the lines it carries into took it at beyond base
    QHash<qint64, double> passedOn;  // carried line -> cents it carried on from a row left at 0
    QHash<qint64, double> costNow;   // every line -> its cost in this pass (signed, as stored)
    QSet<qint64> carried;            // lines whose cost something else took over
    QSet<qint64> shortKept;          // lines keeping their stored cost that went beyond the stock
    QSet<qint64> shorted;            // computed lines that went beyond the stock
    ByWarehouse<qint64> promote;     // row -> first place where it must be costed afresh
    std::optional<qint64> needs;     // a computed row ran into units short before it was costed
    BookOutcome out;
};

double StockBook::beyondPin(const Pass &p, qint64 id)
{
    return Round2(p.adj.value(id) - p.pin.value(id));
}

BookRow StockBook::atFrom(qint64 ckid) const
{
    BookRow r = stock.value(ckid);
    for (const BookLine &l : lines) {
        if (!l.posted || l.removed)
            continue;
        if (l.djlb == DJLB::PriceAdjust) {
            if (l.ckid == ckid)
                r.v = Round4(r.v - Round4(l.newValue - l.oldValue));
            continue;
        }
        const Sides s = sidesOf(l);
        const double c = magnitude(l, l.cost);
        if (s.out == ckid) {
            r.q = Round4(r.q + Round4(s.n));
            r.v = Round4(r.v + Round4(c));
        }
        if (s.in == ckid) {
            r.q = Round4(r.q - Round4(s.n));
            r.v = Round4(r.v - Round4(c - l.variance));
        }
    }
    return r;
}

std::vector<qint64> StockBook::warehouses() const
{
    std::vector<qint64> out(stock.keyBegin(), stock.keyEnd());
    for (const BookLine &l : lines) {
        out.push_back(l.ckid);
        if (l.djlb == DJLB::Transfer)
            out.push_back(l.ckid2);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    out.erase(std::remove(out.begin(), out.end(), 0), out.end());
    return out;
}

std::optional<qint64> StockBook::crossing(qint64 ckid, qint64 place) const
{
    double q = atFrom(ckid).q;
    std::optional<qint64> best;
    if (q >= 0)
        best = from;
    qint64 lastPlace = -1;
    for (const BookLine &l : lines) {
        if (l.removed || l.place > place)
            continue;
        const Sides s = sidesOf(l);
        if (s.out != ckid && s.in != ckid)
            continue;
        if (l.place != lastPlace && q >= 0)
            best = l.place;
        lastPlace = l.place;
        if (s.out == ckid)
            q = Round4(q - Round4(s.n));
        if (s.in == ckid)
            q = Round4(q + Round4(s.n));
    }
    return best;
}

bool StockBook::runPass(Pass &p)
{
    const auto latestBeforeFrom = [&](qint64 key) -> std::optional<BookLatest> {
        return latestBefore ? latestBefore(key) : std::nullopt;
    };
    // The line whose unit cost goes beyond the stock of `ckid`: its latest incoming, else any
    // warehouse's; none (0) when the goods never came in.
    const auto fallbackLine = [&](qint64 ckid, bool old) -> std::optional<BookLatest> {
        const Row &r = p.rows[ckid];
        const std::optional<BookLatest> &own = old ? r.latestOld : r.latest;
        if (own)
            return own;
        if (const std::optional<BookLatest> b = latestBeforeFrom(ckid))
            return b;
        std::optional<BookLatest> any = latestBeforeFrom(0);
        for (const Row &o : std::as_const(p.rows)) {
            const std::optional<BookLatest> &l = old ? o.latestOld : o.latest;
            if (l && (!any || *any < *l))
                any = l;
        }
        return any;
    };
    const auto fallback = [&](qint64 ckid, bool old) -> double {
        const std::optional<BookLatest> l = fallbackLine(ckid, old);
        return l ? l->unit : 0.0;
    };
    const auto isComputed = [&](qint64 ckid, qint64 place) {
        if (estimate)
            return true;
        const auto it = starts.constFind(ckid);
        return it != starts.constEnd() && place >= *it;
    };
    const auto enter = [&](qint64 ckid, qint64 place) -> Row & {
        Row &r = p.rows[ckid];
        if (!r.computed && isComputed(ckid, place)) {
            r.computed = true;
            r.unknown = r.s.q < 0 ? -r.s.q : 0;
        }
        return r;
    };
    const auto promoteAt = [&](qint64 ckid, qint64 place) {
        const auto it = p.promote.constFind(ckid);
        if (it == p.promote.constEnd() || place < *it)
            p.promote.insert(ckid, place);
    };
    // Lines of the book by ID: a sales return finds the sale it came from. Made when one asks.
    std::optional<QHash<qint64, const BookLine *>> byIdMade;
    const auto byId = [&]() -> const QHash<qint64, const BookLine *> & {
        if (!byIdMade) {
            byIdMade.emplace();
            for (const BookLine &l : lines)
                if (!l.removed)
                    byIdMade->insert(l.id, &l);
        }
        return *byIdMade;
    };
    // What a sale line had cost so far (a sales return comes back at it): what it went out at and
    // what filling its short parts added up to here. A sale keeping its stored cost that went
    // beyond the stock has its row costed afresh, so that this is known.
    const auto costSoFar = [&](const BookLine &sale) {
        if (p.base.contains(sale.id))
            return Round2(p.base.value(sale.id) + p.adj.value(sale.id));
        if (p.shortKept.contains(sale.id))
            promoteAt(sale.ckid, sale.place);
        return magnitude(sale, sale.cost);
    };
    QSet<qint64> takenBack;
    for (const BookLine &l : lines)
        if (l.removed)
            takenBack.insert(l.id);
    // The unit cost a sales return comes back at from its sale line, when the sale was posted
    // before it: a sale audited after its return (taken back and audited again) had taken nothing
    // out when the return came in, and its cost depends on the return's.
    const auto returnUnit = [&](const BookLine &l) -> std::optional<double> {
        if (l.djlb != DJLB::SalesReturn || l.ydid == 0)
            return std::nullopt;
        if (const BookLine *sale = byId().value(l.ydid)) {
            if (sale->djlb == DJLB::Sale && sale->base > 0 && sale->place < l.place)
                return costSoFar(*sale) / sale->base;
            return std::nullopt;
        }
        if (takenBack.contains(l.ydid))
            return std::nullopt;
        return saleUnit ? saleUnit(l.ydid) : std::nullopt;
    };

    // The rows at `from`.
    for (const qint64 ckid : warehouses())
        p.rows[ckid].s = atFrom(ckid);

    for (const BookLine &l : lines) {
        if (l.djlb == DJLB::PriceAdjust) {
            if (l.removed || l.ckid == 0)
                continue;
            Row &r = enter(l.ckid, l.place);
            if (!r.computed) {
                r.s.v = Round4(r.s.v + Round4(l.newValue - l.oldValue));
                continue;
            }
            // Revalued as the row stands: the new value entered while the quantity is the one it
            // was typed for, else the new unit value times the quantity. A row holding nothing
            // keeps its value.
            BookAdjustment a;
            const double q = Round4(r.s.q);
            a.sl = Round2(q);
            if (q > 0) {
                a.zhje = Round2(l.typedBase) != Round2(q) && l.newUnit ? Round4(*l.newUnit * q) : l.newValue;
                a.je = Round4(r.s.v);
                a.dj = Round4(r.s.v / q);
            } else {
                a.zhje = a.je = l.newValue;
            }
            r.s.v = Round4(r.s.v + Round4(a.zhje - a.je));
            p.out.adjustments.insert(l.id, a);
            p.out.costed.insert(l.id);
            continue;
        }
        const Sides s = sidesOf(l);
        if (!s.any)
            continue;
        const bool newLine = !l.posted && !l.removed;
        if (l.removed) {
            // Only what the books looked like before the correction: its incoming cost.
            if (countsAsLatest(l, s)) {
                Row &r = p.rows[s.in];
                const BookLatest key{l.place, l.id, s.n > 0 ? magnitude(l, l.cost) / s.n : 0};
                if (!r.latestOld || *r.latestOld < key)
                    r.latestOld = key;
            }
            continue;
        }
        Row *out = s.out ? &enter(s.out, l.place) : nullptr;
        Row *in = s.in ? &enter(s.in, l.place) : nullptr;
        const double stored = magnitude(l, l.cost);
        const bool costedHere = out ? out->computed : (in && in->computed);
        double c = stored;  // what the line moves, in and out
        double baseCost = stored;
        bool wentShort = false;
        if (costedHere && (out || fromStock(l.djlb))) {
            if (out) {
                // The unit cost beyond the stock is looked up only for a line that goes beyond it.
                const StockState st{out->s.q, out->s.v};
                const OutgoingSplit split = SplitOutgoing(st, s.n, TakesFallback(st, s.n) ? fallback(s.out, false) : 0.0);
                baseCost = split.cost;
                p.base.insert(l.id, baseCost);
                if (!p.pin.contains(l.id))
                    p.pin.insert(l.id, 0.0);
                if (split.shortQty > 0)
                    out->parts << Part{l.id, split.shortQty, split.pv, s.in}, wentShort = true, p.shorted.insert(l.id);
                c = Round2(baseCost + p.pin.value(l.id));
            } else {
                // Coming back at what the stock is worth: the average where the row holds goods,
                // else what its sale line, audited before it, went out at, else the latest
                // incoming unit cost.
                std::optional<double> unit;
                if (Round4(in->s.q) > 0)
                    unit = StockUnitCost({in->s.q, in->s.v});
                else
                    unit = returnUnit(l);
                c = baseCost = Round2(unit.value_or(fallback(s.in, false)) * s.n);
            }
        }
        if (!costedHere && (out || fromStock(l.djlb)) && !estimate) {
            // A line keeping its stored cost whose cost depended on what the book changed: its row
            // is costed afresh from there.
            const BookRow st = out ? out->s : in->s;
            const bool beyond = out ? (Round4(st.q) <= 0 || s.n > Round4(st.q)) : Round4(st.q) <= 0;
            if (beyond && out)
                p.shortKept.insert(l.id);
            if (beyond) {
                const qint64 ckid = out ? s.out : s.in;
                // Taken from a transfer costed afresh, the cost may come round from this very line
                // (the transfer's shortage filled by it): what it was stored at proves nothing.
                const std::optional<BookLatest> now = fallbackLine(ckid, false);
                bool differs = fallback(ckid, true) != (now ? now->unit : 0.0) || (now && p.carried.contains(now->line));
                if (!out && l.djlb == DJLB::SalesReturn && l.ydid != 0) {
                    if (!byId().contains(l.ydid) && takenBack.contains(l.ydid))
                        differs = true;  // its sale is no longer posted: it comes back at something else
                    else if (byId().contains(l.ydid) || (saleUnit && saleUnit(l.ydid)))
                        differs = [&] {
                            const std::optional<double> u = returnUnit(l);
                            return u ? Round2(*u * s.n) != Round2(stored) : differs;
                        }();
                }
                if (differs)
                    promoteAt(ckid, l.place);
                // A transfer or a sales return before the book came in at what the books gave it
                // then, which may be this book's own lines come round (a transfer short in its
                // warehouse, filled by a line costed at it): its stored cost proves nothing, even
                // where it equals what went before. The row is costed from before it, which puts
                // it in the book.
                if (now && now->place < from && costFromBooks(now->djlb))
                    promoteAt(ckid, now->place);
                // So is one within the book that kept its stored cost, its own row keeping its
                // costs: that row is costed from before it.
                if (now && now->place >= from && costFromBooks(now->djlb) && !p.out.costed.contains(now->line)) {
                    if (const BookLine *source = byId().value(now->line)) {
                        const Sides its = sidesOf(*source);
                        if (const qint64 row = source->djlb == DJLB::Transfer ? its.out : its.in)
                            promoteAt(row, source->place);
                    }
                }
            }
        }
        // A transfer carries a changed cost into a row keeping its own; and one taken beyond the
        // stock may be filled from what its cost went on to (its cost coming round through the
        // row it went into), which is judged only by costing that row afresh too. So is one
        // filling a row below 0 when a correction took lines back: the shortages it fills there
        // may be its own cost come round, which what was taken back may have left with nothing
        // else coming in, at the same cost.
        const bool fillsKept = !takenBack.isEmpty() && in && Round4(in->s.q) < 0;
        if (in && !in->computed && out && out->computed && (Round2(c) != Round2(stored) || wentShort || fillsKept))
            promoteAt(s.in, l.place);
        if (out && in && out->computed)
            p.carried.insert(l.id);
        p.costNow.insert(l.id, signedCost(l, c));

        // What the line moves.
        if (out) {
            if (out->computed) {
                out->s.q = Round4(out->s.q - Round4(s.n));
                out->s.v = Round4(out->s.v - Round4(baseCost));
            } else {
                out->s.q = Round4(out->s.q - Round4(s.n));
                out->s.v = Round4(out->s.v - Round4(stored));
            }
        }
        if (in) {
            // A row keeping its costs takes what the line moved; a row costed afresh what it costs
            // now, in full (a difference an older version kept on the line, CBCY, goes).
            const double amount = in->computed ? c : stored - l.variance;
            double deltas = 0;
            std::optional<Part> lastFilled;  // the short part it filled last
            const bool wasShort = Round4(in->s.q) < 0;
            if (in->computed && wasShort && s.n > 0) {
                // Fills the short parts waiting in the row, earliest first, at this line's unit cost.
                double remaining = Round4(s.n), allocated = 0;
                if (in->unknown > 0 && !estimate) {
                    p.needs = s.in;
                    return false;
                }
                while (remaining > 0 && !in->parts.isEmpty() && !estimate) {
                    Part &part = in->parts.first();
                    const double k = std::min(Round4(part.open), remaining);
                    const bool whole = k >= Round4(part.open);
                    const double share = whole ? part.pv : Round2(part.pv * k / part.open);
                    // What the units filled so far come to, rounded once: the rest stays worth
                    // the line's amount less that.
                    const double alloc = Round4(remaining - k) <= 0
                        ? Round2(amount - allocated)
                        : Round2(Round2((Round4(s.n) - remaining + k) * amount / s.n) - allocated);
                    const double delta = Round2(alloc - share);
                    p.adj[part.line] = Round2(p.adj.value(part.line) + delta);
                    deltas = Round4(deltas + delta);
                    allocated = Round2(allocated + alloc);
                    remaining = Round4(remaining - k);
                    if (whole) {
                        lastFilled = part;
                        // A line whose cost something else took over stays at what that took it
                        // at: the row keeps what its fill came to beyond that (nothing, once the
                        // carried costs settle).
                        if (p.carried.contains(part.line))
                            deltas = Round4(deltas - beyondPin(p, part.line));
                        in->parts.removeFirst();
                    } else {
                        part.open = Round4(part.open - k);
                        part.pv = Round4(part.pv - share);
                    }
                }
            }
            in->s.q = Round4(in->s.q + Round4(s.n));
            in->s.v = Round4(in->s.v + Round4(amount - deltas));
            if (lastFilled && Round4(in->s.q) == 0)
                leaveNothing(p, in->s, lastFilled->line, lastFilled->into);
            if (countsAsLatest(l, s)) {
                // The unit cost the line came in at (an older version's difference aside).
                in->latest = BookLatest::of(l.place, l.id, in->computed ? c : stored, s.n, l.djlb);
                if (!newLine)
                    in->latestOld = BookLatest::of(l.place, l.id, stored, s.n, l.djlb);
            }
        }
        if (costedHere || (in && in->computed && l.variance != 0))
            p.out.costed.insert(l.id);
    }
    // A row costed afresh with no line left after its place (the corrected document was its last)
    // ends as it stood there.
    for (auto it = starts.cbegin(); it != starts.cend(); ++it)
        enter(it.key(), std::numeric_limits<qint64>::max());
    // Carried lines still short hold at what they are carried at too; the row, below 0 from them
    // to its end, is costed afresh from before them whenever it is costed again.
    for (Row &r : p.rows)
        for (const Part &part : std::as_const(r.parts))
            if (r.computed && p.carried.contains(part.line))
                r.s.v = Round4(r.s.v + beyondPin(p, part.line));
    return true;
}

void StockBook::leaveNothing(Pass &p, BookRow &row, qint64 lastFilled, qint64 into)
{
    const double left = Round2(row.v);
    if (left == 0)
        return;
    if (!into) {
        // Its fill came to that much more, or less.
        if (Round2(p.base.value(lastFilled) + p.adj.value(lastFilled) + left) < 0)
            return;
        p.adj[lastFilled] = Round2(p.adj.value(lastFilled) + left);
        row.v = Round4(row.v - left);
        return;
    }
    // A carried line is written at what the row it went into took it at: that row takes the cents
    // as well, from here on, unless it holds nothing itself (it would keep them in its turn).
    const auto r = p.rows.find(into);
    if (r == p.rows.end() || !r->computed || Round4(r->s.q) == 0
        || Round2(p.base.value(lastFilled) + p.pin.value(lastFilled) + p.passedOn.value(lastFilled) + left) < 0)
        return;
    p.passedOn[lastFilled] = Round2(p.passedOn.value(lastFilled) + left);
    r->s.v = Round4(r->s.v + left);
    row.v = Round4(row.v - left);
}

QList<qint64> StockBook::carriedHere(const Pass &p) const
{
    QList<qint64> ids;
    for (const qint64 id : std::as_const(p.carried))
        if (p.base.contains(id) && (m_searchScope.isEmpty() || m_searchScope.contains(id)))
            ids << id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

double StockBook::endsAt(const Pass &p, qint64 id)
{
    // Nothing goes out at less than nothing: a round of costs at nothing that rounding leaves a
    // cent below it is held at 0, its row keeping the cent.
    return std::max(0.0, Round2(p.base.value(id) + p.adj.value(id)));
}

std::optional<std::vector<double>> StockBook::fillSlopes(const Pass &p, const QList<qint64> &ids,
                                                         const QHash<qint64, double> &pins, int width, double step,
                                                         Pass *failed)
{
    const int n = int(ids.size());
    std::vector<double> m(size_t(n * width), 0.0);
    for (int j = 0; j < n; ++j) {
        Pass q;
        q.pin = pins;
        q.pin.insert(ids[j], pins.value(ids[j]) + step);
        if (!runPass(q)) {
            if (failed)
                *failed = std::move(q);
            return std::nullopt;
        }
        for (int i = 0; i < n; ++i)
            m[size_t(i * width + j)] = (i == j ? 1.0 : 0.0) - (q.adj.value(ids[i]) - p.adj.value(ids[i])) / step;
    }
    return m;
}

double StockBook::carriedWorth(const Pass &p) const
{
    return carriedWorth(p, carriedHere(p));
}

double StockBook::carriedWorth(const Pass &p, const QList<qint64> &ids) const
{
    double worth = 0;
    for (const qint64 id : ids)
        worth += std::abs(Round2(p.base.value(id) + p.pin.value(id)));
    return worth;
}

void StockBook::settleTogether(const QList<qint64> &open, const QHash<qint64, double> &started, const Pass &p,
                               QHash<qint64, double> &pins)
{
    // The pins the pass ran with, as it filled in those it was not given.
    QHash<qint64, double> used = started;
    for (const qint64 id : open)
        used.insert(id, p.pin.value(id));
    const int n = int(open.size());
    std::optional<std::vector<double>> slopes = fillSlopes(p, open, used, n + 1, kSlopeStep);
    if (!slopes)
        return;
    std::vector<double> m = std::move(*slopes);
    for (int i = 0; i < n; ++i)
        m[size_t(i * (n + 1) + n)] = p.adj.value(open[i]) - used.value(open[i]);
    const std::optional<std::vector<double>> d = solveLinear(std::move(m), n);
    if (!d)
        return;
    for (int i = 0; i < n; ++i)
        pins.insert(open[i], Round2(used.value(open[i]) + (*d)[size_t(i)]));
}

bool StockBook::freePinsAtZero(const Pass &p, QHash<qint64, double> &pins, QSet<qint64> &round)
{
    // Every carried line costed here: one whose pin is 0 may still hold the others in place.
    const QList<qint64> c = carriedHere(p);
    const int n = int(c.size());
    const bool anyPin = std::any_of(c.cbegin(), c.cend(), [&](qint64 id) { return std::abs(p.pin.value(id)) >= 0.005; });
    if (!anyPin || n > kSolvedTogether)
        return false;
    // Most carried lines are filled by what comes after them whatever they carry: nothing to solve.
    {
        Pass q;
        q.pin = p.pin;
        for (const qint64 id : c)
            q.pin.insert(id, p.pin.value(id) + kSlopeStep);
        if (!runPass(q))
            return false;
        if (std::none_of(c.cbegin(), c.cend(), [&](qint64 id) { return std::abs(q.adj.value(id) - p.adj.value(id)) > 1e-4 * kSlopeStep; }))
            return false;
    }
    // a = I - J, how far each line's fill moves off its pin as the pins move.
    std::optional<std::vector<double>> slopes = fillSlopes(p, c, p.pin, n, kSlopeStep);
    if (!slopes)
        return false;
    std::vector<double> a = std::move(*slopes);
    // Its null space, from the reduced row echelon form: one vector per free column.
    const std::vector<int> pivotOf = reduceRows(a, n, n, 1e-3);  // row -> its pivot column
    std::vector<bool> pivot(size_t(n), false);
    for (const int c : pivotOf)
        pivot[size_t(c)] = true;
    std::vector<std::vector<double>> free;
    for (int f = 0; f < n; ++f) {
        if (pivot[size_t(f)])
            continue;
        std::vector<double> v(size_t(n), 0.0);
        v[size_t(f)] = 1;
        for (size_t r = 0; r < pivotOf.size(); ++r)
            v[size_t(pivotOf[r])] = -a[r * size_t(n) + size_t(f)];
        free.push_back(std::move(v));
    }
    if (free.empty())
        return false;
    for (int i = 0; i < n; ++i)
        if (std::any_of(free.cbegin(), free.cend(), [&](const std::vector<double> &v) { return std::abs(v[size_t(i)]) > 1e-6; }))
            round.insert(c[i]);
    // The pins moved along those directions to where they are smallest: p - N y, y the least
    // squares of N y against p.
    const int k = int(free.size());
    std::vector<double> now(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        now[size_t(i)] = p.pin.value(c[i]);
    const std::optional<std::vector<double>> y = leastSquares(free, now);
    if (!y)
        return false;
    std::vector<double> target(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        target[size_t(i)] = p.pin.value(c[i]);
        for (int r = 0; r < k; ++r)
            target[size_t(i)] -= free[size_t(r)][size_t(i)] * (*y)[size_t(r)];
    }
    // Moved along the round, what its lines go out at moves too (a transfer beyond the stock is
    // costed at the latest incoming, which can be another line of the round), and nothing goes
    // out at less than nothing: the pins go toward the smallest only as far as every carried
    // line still goes out at 0 or more. Where they stop does not depend on where they started,
    // a round of one free cost having one such place.
    double share = 1;
    {
        Pass q;
        q.pin = p.pin;
        for (int i = 0; i < n; ++i)
            q.pin.insert(c[i], target[size_t(i)]);
        if (!runPass(q))
            return false;
        for (const qint64 id : c) {
            const double now = p.base.value(id) + p.pin.value(id), there = q.base.value(id) + q.pin.value(id);
            if (there < 0 && now > there)
                share = std::min(share, std::max(0.0, now) / (now - there));
        }
    }
    pins = p.pin;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        double v = p.pin.value(c[i]) + share * (target[size_t(i)] - p.pin.value(c[i]));
        // Rounded to the cent, a round at nothing can still settle a cent off (-0.01 filled at
        // -0.02 worth -0.01): a cent is taken as nothing, and the passes say whether it holds.
        if (std::abs(v) < 0.015)
            v = 0;
        changed = changed || Round2(v) != Round2(p.pin.value(c[i]));
        pins.insert(c[i], Round2(v));
    }
    return changed;
}

QHash<qint64, double> StockBook::nextPins(const Pass &p) const
{
    QHash<qint64, double> next;
    for (const qint64 id : carriedHere(p))
        next.insert(id, Round2(endsAt(p, id) - p.base.value(id)));
    return next;
}

QHash<qint64, double> StockBook::pinsRunWith(const Pass &p) const
{
    QHash<qint64, double> pins;
    for (const qint64 id : carriedHere(p))
        pins.insert(id, Round2(p.pin.value(id)));
    return pins;
}

double StockBook::centsOff(const Pass &p, double *worst) const
{
    double cents = 0;
    for (const qint64 id : carriedHere(p)) {
        const double off = std::round(std::abs(endsAt(p, id) - Round2(p.base.value(id) + p.pin.value(id))) * 100);
        cents += off;
        if (worst)
            *worst = std::max(*worst, off);
    }
    return cents;
}

StockBook::Pass StockBook::lastCents(Pass from)
{
    // Held off what they end with only where their row takes the cent as it fills them.
    const auto holds = [this](const Pass &q) {
        const QHash<qint64, double> next = nextPins(q);
        for (auto it = next.cbegin(); it != next.cend(); ++it)
            if (!q.shorted.contains(it.key()) && it.value() != Round2(q.pin.value(it.key())))
                return false;
        return true;
    };
    std::optional<Pass> before;
    Pass now = from;
    for (int step = 0; step < kLastCents; ++step) {
        const QHash<qint64, double> next = nextPins(now);
        if (next == pinsRunWith(now))
            return now;  // settled to the cent
        if (before && next == pinsRunWith(*before)) {
            // Going to and fro between two sets of pins a cent apart: the one at which the lines
            // going to and fro cost more, whichever the passes reached first. Only those: lines
            // they carry their cost on to cost more or less with them, and a book starting after
            // the round (a document posted later) has no such choice to make.
            if (!holds(now) || !holds(*before))
                break;
            const QHash<qint64, double> pinsNow = pinsRunWith(now), pinsBefore = pinsRunWith(*before);
            QList<qint64> swinging;
            for (auto it = pinsNow.cbegin(); it != pinsNow.cend(); ++it)
                if (it.value() != pinsBefore.value(it.key()))
                    swinging << it.key();
            const bool takeBefore =
                keptOver(*before, carriedWorth(*before, swinging), now, carriedWorth(now, swinging));
            return takeBefore ? *before : now;
        }
        Pass q;
        q.pin = now.pin;
        for (auto it = next.cbegin(); it != next.cend(); ++it)
            q.pin.insert(it.key(), it.value());
        if (!runPass(q))
            break;
        before = std::move(now);
        now = std::move(q);
    }
    return from;
}

void StockBook::climbSettled(Pass &p, const QSet<qint64> &held)
{
    QList<qint64> ids = carriedHere(p);
    ids.removeIf([&](qint64 id) { return held.contains(id); });
    if (ids.size() > kSolvedTogether)
        return;
    // A round that gives back less than it takes settles at nothing, and rounding can hold it a
    // cent or two above: a line settling as well at what it went out at is taken back there,
    // where passes starting from it stay (a round at nothing keeps it).
    for (const qint64 id : ids) {
        const double pin = Round2(p.pin.value(id));
        if (pin == 0 || std::abs(pin) > kNearNothing + 1e-9)
            continue;
        Pass q;
        q.pin = p.pin;
        q.pin.insert(id, 0.0);
        if (settles(q))
            p = std::move(q);
    }
    for (int round = 0; round < kClimbRounds; ++round) {
        bool moved = false;
        for (const qint64 id : ids) {
            // A line at what it went out at is held there by a round that settles anywhere.
            if (Round2(p.pin.value(id)) == 0)
                continue;
            Pass q;
            q.pin = p.pin;
            q.pin.insert(id, Round2(p.pin.value(id) + 0.01));
            if (settles(q))
                p = std::move(q), moved = true;
        }
        if (!moved) {
            // Lines whose fills move with each other's costs almost as much as with their own
            // settle only along that mix: moved a cent each at once, or one moved and the others
            // following it.
            QList<qint64> free;
            for (const qint64 id : ids)
                if (Round2(p.pin.value(id)) != 0)
                    free << id;
            if (free.size() > 1 && free.size() <= kMovedTogether) {
                std::optional<Pass> next = dearerTogether(p, free);
                if (!next)
                    next = dearerAlongMix(p, free);
                if (next)
                    p = std::move(*next), moved = true;
            }
        }
        if (!moved)
            return;
    }
}

bool StockBook::settles(Pass &q)
{
    return runPass(q) && nextPins(q) == pinsRunWith(q);
}

bool StockBook::keptOver(const Pass &a, double worthA, const Pass &b, double worthB) const
{
    if (std::abs(worthA - worthB) > 0.005)
        return worthA > worthB;
    return morePins(pinsRunWith(a), pinsRunWith(b));
}

void StockBook::keepDearer(std::optional<Pass> &best, const Pass &p, Pass &&q) const
{
    const Pass &than = best ? *best : p;
    if (keptOver(q, carriedWorth(q), than, carriedWorth(than)))
        best = std::move(q);
}

std::optional<StockBook::Pass> StockBook::dearerTogether(const Pass &p, const QList<qint64> &free)
{
    std::optional<Pass> best;
    int combos = 1;
    for (int i = 0; i < free.size(); ++i)
        combos *= 3;
    for (int c = 0; c < combos; ++c) {
        Pass q;
        q.pin = p.pin;
        int moves = 0;
        for (int i = 0, k = c; i < free.size(); ++i, k /= 3) {
            const int d = k % 3 - 1;
            if (d != 0)
                q.pin.insert(free.at(i), Round2(p.pin.value(free.at(i)) + 0.01 * d)), ++moves;
        }
        if (moves >= 2 && settles(q))
            keepDearer(best, p, std::move(q));
    }
    return best;
}

std::optional<StockBook::Pass> StockBook::dearerAlongMix(const Pass &p, const QList<qint64> &free)
{
    std::optional<Pass> best;
    for (const qint64 driver : free) {
        for (const double step : {0.01, -0.01}) {
            Pass q;
            q.pin = p.pin;
            q.pin.insert(driver, Round2(p.pin.value(driver) + step));
            for (int k = 0; k < kFollowPasses; ++k) {
                if (!runPass(q))
                    break;
                const QHash<qint64, double> next = nextPins(q), ran = pinsRunWith(q);
                if (next == ran) {
                    keepDearer(best, p, std::move(q));
                    break;
                }
                bool others = false;
                for (auto it = next.cbegin(); it != next.cend(); ++it)
                    if (it.key() != driver && it.value() != ran.value(it.key()))
                        q.pin.insert(it.key(), it.value()), others = true;
                if (!others)
                    break;  // the others settle, the line moved does not
                Pass again;
                again.pin = q.pin;
                q = std::move(again);
            }
        }
    }
    return best;
}

QList<QList<int>> StockBook::settleOrder(const Pass &p0, const QList<qint64> &s, bool *ran, std::vector<char> &reach)
{
    // Which lines' costs move with which pins (reach[i * n + j]: line i's with line j's, through
    // any others): its fill, or what it went out at (a transfer beyond the stock is costed at the
    // latest incoming, which can be another carried line). Read in cents, a pin moved by 100
    // misses a cost that moves by less than half a cent with it (a transfer's cost shared out over
    // thousands of units in a warehouse it goes into), which a pin settling thousands away still
    // moves by cents: each pin is moved by 10,000 as well.
    const int n = int(s.size());
    reach.assign(size_t(n * n), 0);
    *ran = true;
    for (int j = 0; j < n; ++j) {
        for (const double step : {kSlopeStep, kWideSlopeStep}) {
            Pass q;
            q.pin = p0.pin;  // lines held where they are stay there
            q.pin.insert(s[j], p0.pin.value(s[j]) + step);
            if (!runPass(q)) {
                *ran = false;
                return {};
            }
            for (int i = 0; i < n; ++i)
                reach[size_t(i * n + j)] = reach[size_t(i * n + j)] || i == j || q.adj.value(s[i]) != p0.adj.value(s[i])
                    || q.base.value(s[i]) != p0.base.value(s[i]);
        }
    }
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            if (reach[size_t(i * n + k)])
                for (int j = 0; j < n; ++j)
                    if (reach[size_t(k * n + j)])
                        reach[size_t(i * n + j)] = 1;
    // Lines whose costs hang on each other's are settled together; a set whose costs others take
    // comes before them. Of sets ready at once, the one holding the earliest line.
    QList<QList<int>> sets;
    std::vector<bool> placed(size_t(n), false);
    for (qsizetype done = 0; done < n;) {
        for (int i = 0; i < n; ++i) {
            if (placed[size_t(i)])
                continue;
            QList<int> set;
            for (int j = 0; j < n; ++j)
                if (reach[size_t(i * n + j)] && reach[size_t(j * n + i)])
                    set << j;
            const bool ready = std::all_of(set.cbegin(), set.cend(), [&](int m) {
                for (int j = 0; j < n; ++j)
                    if (!placed[size_t(j)] && !set.contains(j) && reach[size_t(m * n + j)])
                        return false;
                return true;
            });
            if (!ready)
                continue;
            for (const int m : std::as_const(set))
                placed[size_t(m)] = true;
            done += set.size();
            sets << set;
            break;
        }
    }
    return sets;
}

StockBook::Pass StockBook::settleCarried(const QHash<qint64, double> *held)
{
    Pass p0;
    if (held)
        p0.pin = *held;
    if (!runPass(p0))
        return p0;
    // Carried lines that went beyond the stock: what fills them can hang on what they carry.
    QList<qint64> s;
    for (const qint64 id : carriedHere(p0))
        if (p0.shorted.contains(id))
            s << id;
    if (s.isEmpty() || !p0.promote.isEmpty())
        return p0;
    // Measured from what they went out at, everything their costs go on to must be costed afresh
    // with them: a row keeping its stored costs after the first of them would bring back what they
    // carried before.
    if (!estimate) {
        qint64 first = std::numeric_limits<qint64>::max();
        for (const BookLine &l : lines)
            if (!l.removed && s.contains(l.id))
                first = std::min(first, l.place);
        for (const qint64 ckid : warehouses()) {
            const auto it = starts.constFind(ckid);
            if (it == starts.constEnd() || *it > first)
                p0.promote.insert(ckid, first);
        }
        if (!p0.promote.isEmpty())
            return p0;
    }
    bool ran = true;
    std::vector<char> reach;
    const QList<QList<int>> sets = settleOrder(p0, s, &ran, reach);
    if (!ran)
        return p0;
    QHash<qint64, double> pins = held ? *held : QHash<qint64, double>();
    Pass last = std::move(p0);
    // The lines of sets left unsettled, by index into `s`: carriedHere() reads the scope, so it is
    // set from these once every set is settled. And those of sets hanging on them.
    QList<int> unsettled, hanging;
    for (const QList<int> &set : sets) {
        const qsizetype k = set.size();
        QList<qint64> ids;  // the set's lines
        for (const int r : set)
            ids << s[r];
        if (held && std::all_of(ids.cbegin(), ids.cend(), [&](qint64 id) { return held->contains(id); }))
            continue;
        // A set whose costs hang on a set left unsettled waits for the search: settled here, it
        // would keep costs taken from where that set stood before the search moved it. Nor is it
        // sought with it: what that set ends at would then hang on the lines after it, and a
        // book starting after it, which takes its costs as they stand, would cost these apart.
        const bool hangs = std::any_of(set.cbegin(), set.cend(), [&](int i) {
            const auto reaches = [&](int j) { return reach[size_t(i * s.size() + j)] != 0; };
            return std::any_of(unsettled.cbegin(), unsettled.cend(), reaches)
                || std::any_of(hanging.cbegin(), hanging.cend(), reaches);
        });
        if (hangs) {
            hanging += set;
            continue;
        }
        // Of every pass run, the one whose lines end nearest to where they were taken (in cents,
        // added up over the set), the first of those as near.
        std::optional<Pass> best;
        QHash<qint64, double> bestPins;
        double bestGap = std::numeric_limits<double>::infinity();
        // The pass at `at`: how far the set's lines end from there, and `next` where they end.
        // A pass depends on nothing but the pins it starts from: the steps, the polish and the last
        // cents come back to pins already run (where the set starts, which the pass before it ran
        // from, and the nearest so far), and take that pass again rather than run it again.
        const auto evaluate = [&](const QHash<qint64, double> &at, Pass &q, QHash<qint64, double> &next) {
            if (best && at == bestPins) {
                q = *best;
            } else if (at == pins) {
                q = last;
            } else {
                q = Pass{};
                q.pin = at;
                if (!runPass(q))
                    return -1.0;
            }
            double gap = 0;
            next = at;
            for (const int r : set) {
                const qint64 id = s[r];
                next.insert(id, Round2(endsAt(q, id) - q.base.value(id)));
                gap += std::round(std::abs(next.value(id) - Round2(at.value(id))) * 100);
            }
            if (gap < bestGap)
                bestGap = gap, bestPins = at, best = q;
            return gap;
        };
        QHash<qint64, double> next;
        // Newton's steps from `start`: how each fill moves with each pin, measured where the pins
        // stand, and the pins moved to where the fills would meet them. A set whose costs come
        // round whole (any cost settles it) moves only as far as it must: the pins the steps leave
        // free stay. False when a pass could not run (`failed` holds it).
        Pass failed;
        const auto newton = [&](QHash<qint64, double> at) {
            for (int step = 0; step < kNewtonSteps; ++step) {
                Pass here;
                const double gap = evaluate(at, here, next);
                if (gap < 0)
                    return failed = std::move(here), false;
                if (gap == 0 || gap > bestGap)
                    break;
                std::optional<std::vector<double>> slopes = fillSlopes(here, ids, at, int(k) + 1, kSlopeStep, &failed);
                if (!slopes)
                    return false;
                if (smallestPivot(*slopes, int(k), int(k) + 1) < kNearlySingular) {
                    slopes = fillSlopes(here, ids, at, int(k) + 1, kWideSlopeStep, &failed);
                    if (!slopes)
                        return false;
                }
                std::vector<double> m = std::move(*slopes);
                for (qsizetype r = 0; r < k; ++r)
                    m[size_t(r * (k + 1) + k)] = here.adj.value(s[set[r]]) - at.value(s[set[r]]);
                const auto stepBy = [&](const std::vector<double> &d) {
                    bool moved = false;
                    for (qsizetype r = 0; r < k; ++r) {
                        const qint64 id = s[set[r]];
                        // A hair up, so that a solution on a half cent rounds the same way every time.
                        const double v = Round2(at.value(id) + d[size_t(r)] + 1e-7);
                        moved = moved || v != Round2(at.value(id));
                        at.insert(id, v);
                    }
                    return moved;
                };
                const std::optional<std::vector<double>> d = solveFreeAtZero(m, int(k));
                if (!d)
                    break;
                if (!stepBy(*d)) {
                    const std::optional<std::vector<double>> holding = solveHoldingStiffest(m, int(k));
                    if (!holding || !stepBy(*holding))
                        break;
                }
            }
            return true;
        };
        // The slopes, measured through amounts rounded to the cent, leave the last cents: passes
        // taking each line at what it ended with, while they come no further from settling.
        const auto polish = [&](QHash<qint64, double> at) {
            Pass q;
            double gap = evaluate(at, q, next);
            for (int pass = 0; pass < kPolishPasses && gap > 0; ++pass) {
                at = next;
                const double was = gap;
                if ((gap = evaluate(at, q, next)) < 0)
                    return failed = std::move(q), false;
                if (gap > was)
                    break;
            }
            return true;
        };
        const QHash<qint64, double> started = pins;
        if (!newton(started) || (bestGap > 0 && (!polish(bestPins) || !polish(started))))
            return failed;
        // ... then each pin a cent either way, or alone to where its line ended, the others held,
        // while that brings them nearer. Alone: where a line's cost is taken up by a line of few
        // units that it fills, the pins moved together jump past the one that settles (a cent on
        // the few units moves the other's cost by many cents), and a cent at a time runs out of
        // rounds before it gets there.
        for (int round = 0; round < kLastCentRounds && bestGap > 0; ++round) {
            const double was = bestGap;
            const QHash<qint64, double> around = bestPins;
            QHash<qint64, double> ended;
            {
                Pass q;
                if (evaluate(around, q, ended) < 0)
                    return q;
            }
            for (const int r : set) {
                const double here = Round2(around.value(s[r]));
                for (const double to : {Round2(here + 0.01), Round2(here - 0.01), ended.value(s[r])}) {
                    if (to == here)
                        continue;
                    QHash<qint64, double> moved = around;
                    moved.insert(s[r], to);
                    Pass q;
                    if (evaluate(moved, q, next) < 0)
                        return q;
                }
            }
            if (bestGap >= was)
                break;
        }
        if (bestGap > 0)
            unsettled += set;
        pins = bestPins;
        last = std::move(*best);
    }
    for (const int r : std::as_const(unsettled))
        m_searchScope.insert(s[r]);
    for (const int r : std::as_const(hanging))
        m_hanging.insert(s[r]);
    m_settledPins = last.pin;
    return last;
}

BookOutcome StockBook::run()
{
    for (int restart = 0; restart < 64; ++restart) {
        m_searchScope.clear();
        m_hanging.clear();
        Pass p = settleCarried();
        if (!m_searchScope.isEmpty() && !p.needs && p.promote.isEmpty()) {
            const QSet<qint64> hanging = std::exchange(m_hanging, {});
            p = searchFromOut();
            // The sets hanging on those sought, settled from where the search left them.
            if (!hanging.isEmpty() && !p.needs && p.promote.isEmpty()) {
                QHash<qint64, double> held = p.pin;
                for (const qint64 id : hanging)
                    held.remove(id);
                p = settleCarried(&held);
                m_searchScope.clear();
            }
        }
        // A row costed afresh ran into units short before it: cost it from where it stood at or
        // above 0 before.
        if (p.needs) {
            const qint64 ckid = *p.needs;
            const std::optional<qint64> c = crossing(ckid, starts.value(ckid, from));
            if (!c || *c >= starts.value(ckid, from)) {
                BookOutcome o;
                o.earlier.insert(ckid, starts.value(ckid, from));
                return o;
            }
            starts.insert(ckid, *c);
            continue;
        }
        if (!p.promote.isEmpty()) {
            BookOutcome o;
            bool moved = false;
            for (auto it = p.promote.cbegin(); it != p.promote.cend(); ++it) {
                const std::optional<qint64> c = crossing(it.key(), it.value());
                if (!c)
                    o.earlier.insert(it.key(), it.value());
                else if (!starts.contains(it.key()) || *c < starts.value(it.key()))
                    starts.insert(it.key(), *c), moved = true;
            }
            if (!o.earlier.isEmpty())
                return o;
            if (moved)
                continue;
        }
        // The costs as the book ends: each line costed afresh at what it went out at plus what
        // filling its short parts added.
        // A carried line is written at what the lines it carries into took it at, as everything
        // after it was costed (the pass held its own row to that): where the costs did not settle
        // to the cent, a posting run again from these costs starts where this one ends.
        // One carried within the stock has no fill to hold it: it is written at what it went out
        // at, and the row it went into takes the difference from what it took it at.
        for (const BookLine &l : lines) {
            if (l.removed || !p.carried.contains(l.id) || !p.base.contains(l.id) || p.shorted.contains(l.id))
                continue;
            const double gapHere = beyondPin(p, l.id);
            const Sides sides = sidesOf(l);
            if (gapHere != 0 && sides.in && p.rows[sides.in].computed)
                p.rows[sides.in].s.v = Round4(p.rows[sides.in].s.v + gapHere);
        }
        BookOutcome &o = p.out;
        for (const BookLine &l : lines) {
            if (l.removed || !o.costed.contains(l.id) || l.djlb == DJLB::PriceAdjust)
                continue;
            double c = p.costNow.value(l.id);
            if (p.base.contains(l.id))
                c = signedCost(l, Round2(p.base.value(l.id) + (p.shorted.contains(l.id) && p.carried.contains(l.id) ? p.pin : p.adj).value(l.id)
                                         + p.passedOn.value(l.id)));
            if (!l.posted || Round2(c) != Round2(l.cost) || l.variance != 0)
                o.costs.insert(l.id, Round2(c));
        }
        for (auto it = p.rows.cbegin(); it != p.rows.cend(); ++it) {
            if (!it->computed)
                continue;
            o.rows.insert(it.key(), it->s);
            o.latest.insert(it.key(), it->latest ? it->latest : (latestBefore ? latestBefore(it.key()) : std::nullopt));
        }
        // The rows were moved by base costs and by what the fills changed; the lines they carry
        // into took them at base plus pin, equal to what they end with once settled.
        return o;
    }
    return BookOutcome{};
}

StockBook::Pass StockBook::searchFromOut()
{
    // What each carried line's cost is taken at beyond what it went out at, from 0: only the
    // lines of sets no cents settle are sought, the others stay where they settled.
    QHash<qint64, double> pins = m_settledPins;
    for (const qint64 id : std::as_const(m_searchScope))
        pins.remove(id);
    Pass p;
    // The pins of the pass whose carried lines came closest to what they end with.
    QHash<qint64, double> closest;
    double closestGap = std::numeric_limits<double>::infinity();
    bool projected = false;
    QSet<qint64> round;  // carried lines that settle anywhere along a round of costs
    std::optional<QHash<qint64, double>> settledBefore;  // where they settled before moving
    double worthBefore = 0;                              // and what the carried lines cost there
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        p = Pass{};
        p.pin = pins;
        if (!runPass(p))
            break;
        // Converged once every line whose cost something else took over was taken at the cost
        // it ends with.
        bool again = false;
        const QHash<qint64, double> started = pins;
        double gap = 0, widest = 0;
        for (const qint64 id : carriedHere(p)) {
            const double final = endsAt(p, id);
            const double taken = Round2(p.base.value(id) + p.pin.value(id));
            if (taken != final) {
                pins.insert(id, Round2(final - p.base.value(id)));
                gap += std::abs(final - taken);
                widest = std::max(widest, p.shorted.contains(id) ? std::abs(final - taken) : 1.0);
                again = true;
            }
        }
        // The costs as they stood, a cent off what their fills come to: the last cents are
        // taken as no cent settles them, without first going round the solves of larger gaps.
        if (again && pass == 0 && widest <= 0.01 + 1e-9) {
            p = lastCents(std::move(p));
            again = false;
            pins = p.pin;
        }
        if (!again) {
            // Carried costs that come round to where they started settle at any cost along
            // that round (a transfer beyond the stock filled by one costed from it, and
            // nothing else coming in): they stay where they went out, whatever a correction
            // since took back, rather than keep a cost nothing brings in any more.
            if (!projected && (projected = true, freePinsAtZero(p, pins, round))) {
                settledBefore = p.pin;
                worthBefore = carriedWorth(p);
                continue;
            }
            // Moved along a round, the pins move what the lines of the round go out at too:
            // the move stands where it leaves every line at what it went out at, or costing
            // less than they did.
            const auto wentOutAt = [&] {
                const QHash<qint64, double> ran = pinsRunWith(p);
                return std::all_of(ran.cbegin(), ran.cend(), [](double pin) { return pin == 0; });
            };
            if (settledBefore && !wentOutAt() && carriedWorth(p) > worthBefore - 0.005) {
                Pass back;
                back.pin = *settledBefore;
                if (runPass(back))
                    p = std::move(back);
            }
            // Found by passes that had to go round, the costs are the dearest that settle
            // near where those passes ended. Not along a round that any cost settles, though:
            // that would climb as far as the climb's rounds go.
            if (pass > 0 && !settledBefore)
                climbSettled(p, round);
            break;
        }
        if (gap < closestGap)
            closestGap = gap, closest = started;
        // Each pass takes the costs the last one ended with, which settles them at once where
        // carried costs run one way. Where a cost comes back round to the line it came from
        // (two warehouses filling each other's shortages) a pass closes only part of the gap,
        // a tenth of it where the transfer back carries nine tenths of the first: passes alone
        // would run out long before. What the lines end with moves in proportion to their
        // pins, so when the passes have not settled by the third, how each moves is measured,
        // a pass per line, and the pins are set where they end as they start.
        // Every carried line costed here is solved for, not only those still open: one that
        // settled may be what holds the others off (each line's fill moving with the other's
        // pin, passes alone go round and round).
        const QList<qint64> together = carriedHere(p);
        if (pass % 3 == 2 && together.size() <= kSolvedTogether)
            settleTogether(together, started, p, pins);
        if (pass + 1 < kMaxPasses)
            continue;
        // Rounding to the cent can leave no pins at which they settle: a unit cost taken from
        // a line of few units, costing many units short, moves them by far more than the cent
        // it moved by. The pass that came closest is taken, as the last cents take it.
        Pass best;
        best.pin = settledBefore ? *settledBefore : closest;
        if (runPass(best))
            p = std::move(best);
        if (settledBefore)
            break;  // the pins moved along a round did not settle again: back where they did
        p = lastCents(std::move(p));
        // Where the sets of cents left every line within a cent of settling, as near as rounding
        // to the cent may leave them, they are kept over passes that ended further off: a row
        // would keep what the search left.
        Pass settled;
        settled.pin = m_settledPins;
        double worst = 0;
        if (runPass(settled) && centsOff(settled, &worst) < centsOff(p) && worst <= 1)
            p = std::move(settled);
        qWarning("books: carried costs did not settle in %d passes; %.2f left", kMaxPasses, closestGap);
    }
    m_searchScope.clear();
    return p;
}

}  // namespace kalmor
