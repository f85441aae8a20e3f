#pragma once
// The books of one goods item: its audited lines posted in the order of posting (DJ.SHXH), over
// the stock rows of every warehouse. Plain arithmetic, no SQL: the posting (core/StockPosting)
// gathers the lines and the stock rows, runs a book and writes back what changed.
//
// The rules, line by line in that order:
//  - Going out, n units of a row holding q worth v: while the stock covers them, at v x n / q (the
//    last units at whatever is left); the part beyond the stock at the latest incoming unit cost
//    of the goods in that warehouse, else in any warehouse, else 0, provisionally: that short part
//    waits, earliest first, for goods to come into the row.
//  - Coming in, a line brings its amount (a receipt its discounted amount; a sales return the
//    average where the row holds goods, else what its sale line took them out at when the sale was
//    posted before it, else the latest incoming unit cost; a transfer what it took out of its other warehouse). Into a row below 0
//    it first fills the short parts waiting there, each at its own unit cost: the lines they
//    belong to are costed again for those units, so a sale made before its goods came in costs
//    what the goods cost. A row that ends at 0 is worth 0; one still below 0 is worth its short
//    parts at their provisional costs.
//  - A price adjustment sets the value of a row holding goods to the new value.
// A line's cost moves from its warehouse into its other (a transfer) or into a sales return costed
// from it: when a line's cost changes because a short part was filled later, what it carried
// changes with it, as if it had been costed so from the start. Such costs can come round to the
// line they started from (a transfer beyond the stock filled by one costed from it). They are
// sought every time from what each line went out at, never from what it held before, so the same
// documents posted in the same order give the same costs whatever was posted, corrected or taken
// back before: lines whose costs hang on each other's are settled together, a set whose costs
// others take before those, by Newton's steps from what they went out at and the last cents by
// passes. Where nothing else brings a cost into such a round, any cost settles it and it keeps
// what it went out at. Where rounding to the cent leaves no costs near there that settle a set,
// it is sought by passes from what its lines went out at, the other sets held where they settled
// (the sets whose costs hang on it are settled after, from where it ends, as a book starting
// after it settles them): of costs that settle, the dearest near
// where the passes end; where none settle, those of the pass that came closest, each line written
// at what the lines it carries into took it at and the row its short part was filled in keeping
// what its fill came to beyond that; where a fill brings that row back to 0, the line filled
// last takes it (a carried one on into the row it went into). Nothing carried goes out at less
// than nothing.
//
// A book starts at a place of the order (`from`) with the stock rows as they are now and every
// posted line from there on: the state at `from` is the stock less what those lines moved. Rows
// named in `starts` are costed afresh from their place on (each at a place where the row was not
// below 0, so nothing before it waits to be filled); the others keep their stored costs, and a
// row whose costs depend on what changed is costed afresh from where it last stood at or above 0.
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace kalmor {

// Keyed by warehouse: a few keys at most. A map's walk costs what it holds, where a hash's walks
// every bucket it has (128 at least, however few it holds), and the books walk these every pass.
template <class V>
using ByWarehouse = QMap<qint64, V>;

struct BookLine {
    qint64 id = 0;
    qint64 place = 0;  // its document's place in the order of posting
    qint64 doc = 0;    // its document's header ID
    int djlb = 0;      // the line's own category
    qint64 ckid = 0, ckid2 = 0, ydid = 0;
    double sl = 0, base = 0;  // quantity as entered, and in base units
    double cost = 0;          // CBJE as stored; for goods coming in at their price, their amount
    double variance = 0;      // CBCY an older version left on it, moved with the line
    bool posted = true;       // what it moved is in the stock rows now
    bool removed = false;     // a line of the corrected document as it stood: no longer posted
    // A price adjustment line: its new unit value (ZHDJ, when typed), new and old value (ZHJE,
    // JE) and the base quantity it was typed for.
    std::optional<double> newUnit;
    double newValue = 0, oldValue = 0, typedBase = 0;
};

struct BookRow {
    double q = 0, v = 0;
};

// The latest line that brought the goods into a warehouse: its place and ID (the later, the more
// recent) and its unit cost.
struct BookLatest {
    qint64 place = 0, line = 0;
    double unit = 0;
    int djlb = 0;  // the line's own category: a transfer's or a sales return's cost is the books'
    // The line that brought `base` units in at `cost`: a line of no quantity costs 0 a unit.
    static BookLatest of(qint64 place, qint64 line, double cost, double base, int djlb)
    {
        return BookLatest{place, line, base > 0 ? cost / base : 0, djlb};
    }
    bool operator<(const BookLatest &o) const { return place != o.place ? place < o.place : line < o.line; }
};

// A price adjustment line as the book revalued it.
struct BookAdjustment {
    double sl = 0, je = 0, zhje = 0;
    std::optional<double> dj;
};

struct BookOutcome {
    // Rows that must be costed afresh from before the start of the book: warehouse -> the place
    // at or before which the row last stood at or above 0. The caller adds the lines before and
    // runs the book again; nothing else below is filled then.
    ByWarehouse<qint64> earlier;
    QMap<qint64, double> costs;                   // lines costed afresh whose cost changed, by ID
    QMap<qint64, BookAdjustment> adjustments;     // price adjustment lines costed afresh
    QSet<qint64> costed;                          // every line costed afresh
    ByWarehouse<BookRow> rows;                    // rows costed afresh: as they end
    ByWarehouse<std::optional<BookLatest>> latest;  // and their latest incoming line
};

class StockBook {
public:
    QList<BookLine> lines;            // every line of the goods from `from` on, by place and ID
    qint64 from = 0;
    ByWarehouse<BookRow> stock;       // the stock rows now (a missing row holds 0)
    ByWarehouse<qint64> starts;       // warehouse -> the place from which it is costed afresh
    // The latest incoming line of a warehouse before `from` (0: of any warehouse), asked when a
    // line needs it.
    std::function<std::optional<BookLatest>(qint64 ckid)> latestBefore;
    // The unit cost (per base unit) at which a sale line before `from` went out; none when there
    // is no such line.
    std::function<std::optional<double>(qint64 saleLine)> saleUnit;
    // Only the lines of the document not posted yet are costed, as posting it now would, without
    // filling anything: an estimate for a document saved unaudited.
    bool estimate = false;

    BookOutcome run();

    // Where the row last stood at or above 0 at or before `place` within the book: the place to
    // cost it afresh from; nullopt when that lies before `from`.
    std::optional<qint64> crossing(qint64 ckid, qint64 place) const;
    // The row at `from`: now, less what the posted lines of the book moved.
    BookRow atFrom(qint64 ckid) const;
    // Every warehouse the book's stock rows and lines touch, in order.
    std::vector<qint64> warehouses() const;

    // The base units a line moves, out of one warehouse and, or, into another (0: none).
    struct Sides {
        qint64 out = 0, in = 0;
        double n = 0;
        bool inIsReceiving = false;  // the in side is a transfer's receiving warehouse
        bool any = false;
    };
    static Sides sidesOf(const BookLine &l);

private:
    struct Pass;
    // A row a fill brought back to nothing is worth nothing: what a round of carried costs left in
    // it by the cent goes to the line whose short part was filled last (`into`: the row that line
    // went into, 0 for none).
    void leaveNothing(Pass &p, BookRow &row, qint64 lastFilled, qint64 into);
    QSet<qint64> m_searchScope;           // the carried lines of sets no set of cents settles
    QHash<qint64, double> m_settledPins;  // the pins every other line settled at
    // The carried lines of sets whose costs hang on those sought: settled once the search has
    // found where those end, as a book starting after them would settle them.
    QSet<qint64> m_hanging;
    // Where no set of cents settles some carried lines (`m_searchScope`): a search of passes from
    // what those went out at, the others held where they settled (`m_settledPins`). Of pins
    // that settle, the dearest near where the passes end; where none do, those of the pass that
    // came closest.
    Pass searchFromOut();
    bool runPass(Pass &p);
    // The pass whose costs the book takes: every carried line that went beyond the stock settled
    // from what it went out at (below); a pass that could not run as it stopped.
    // With `held`, the lines pinned there stay where they are and every other set is settled
    // from what it went out at.
    Pass settleCarried(const QHash<qint64, double> *held = nullptr);
    // The carried lines `s` (of the pass `p0`, every pin 0 but those held) in sets settled
    // together, by index into `s`: lines whose costs hang on each other's share a set, and a set
    // whose costs others take comes first. `ran` false when a pass could not run. `reach[i * n + j]`: line i's costs
    // move with line j's, through any others.
    QList<QList<int>> settleOrder(const Pass &p0, const QList<qint64> &s, bool *ran, std::vector<char> &reach);
    // Every carried line a pass costed, by ID.
    QList<qint64> carriedHere(const Pass &p) const;
    // What a carried line of a pass ends with: what it went out at and what its fills added.
    static double endsAt(const Pass &p, qint64 id);
    // What a line's fills came to beyond what the lines it carries into took it at.
    static double beyondPin(const Pass &p, qint64 id);
    // What they go out at, all together (each line's cost as a magnitude).
    double carriedWorth(const Pass &p) const;
    // The same of some of them.
    double carriedWorth(const Pass &p, const QList<qint64> &ids) const;
    // What the carried lines of a pass are taken at in the next: what they ended with.
    QHash<qint64, double> nextPins(const Pass &p) const;
    // What they were taken at in this one: the pass settled them where the two are equal.
    QHash<qint64, double> pinsRunWith(const Pass &p) const;
    // How far, in cents added up, the carried lines end from where they were taken; `worst`, when
    // given, takes the most any one line is off.
    double centsOff(const Pass &p, double *worst = nullptr) const;
    // From pins within cents of settling, passes taking each carried line at what it ended with:
    // the pass where they settle, or of two they go to and fro between the one at which the lines
    // cost more; else `from`.
    Pass lastCents(Pass from);
    // Where several costs a cent apart settle the carried lines exactly, the dearest near `p`:
    // each line moved up a cent while everything still settles, else a few moved together (below),
    // a few rounds at most. Lines `held` stay: any cost settles them.
    void climbSettled(Pass &p, const QSet<qint64> &held);
    // Of the pins a cent each way off `p` on two or more of `free` at once, the dearest at which
    // everything settles and the carried lines cost more than at `p` (or as much, keepDearer);
    // none when there is none.
    std::optional<Pass> dearerTogether(const Pass &p, const QList<qint64> &free);
    // The same with one of `free` moved a cent and the others following it, pass after pass, to
    // where they settle with it.
    std::optional<Pass> dearerAlongMix(const Pass &p, const QList<qint64> &free);
    // `q` becomes `best` where its carried lines cost more than the best so far (at first `p`),
    // or as much at larger pins (keptOver): of sets as dear, every search keeps the same one.
    void keepDearer(std::optional<Pass> &best, const Pass &p, Pass &&q) const;
    // Of two sets of costs whose lines are worth `worthA` and `worthB`, whether `a` is kept: it
    // costs more, or as much with the larger pin on the first line where they differ.
    bool keptOver(const Pass &a, double worthA, const Pass &b, double worthB) const;
    // The pass runs with `q`'s pins and every carried line ends where it was taken.
    bool settles(Pass &q);
    // I - J over `ids`, row by row in rows `width` wide: how each line's fill moves off its pin as
    // each pin moves from `pins` by `step`, a pass per line. None when a pass cannot run.
    // `failed`, when given, takes the pass that could not run.
    std::optional<std::vector<double>> fillSlopes(const Pass &p, const QList<qint64> &ids,
                                                  const QHash<qint64, double> &pins, int width, double step,
                                                  Pass *failed = nullptr);
    // Pins of carried lines free to settle anywhere along a round of costs (I - J singular),
    // moved to where they are smallest; false when there are none or they stay. `round` gets
    // those lines.
    bool freePinsAtZero(const Pass &p, QHash<qint64, double> &pins, QSet<qint64> &round);
    // The pins of carried lines that did not settle, taken where they end as they start.
    void settleTogether(const QList<qint64> &open, const QHash<qint64, double> &started, const Pass &p,
                        QHash<qint64, double> &pins);
};

}  // namespace kalmor
