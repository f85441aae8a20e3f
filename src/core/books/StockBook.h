#pragma once
// The books of one goods item: its audited lines posted in the order of posting (DJ.SHXH, then
// the line's ID), all its warehouses together, in one pass forward. A line's cost depends on the
// lines before it, and the short part of a line gone out beyond the stock (a sale, a stock-out) on
// the line that fills it, later in the order: passing there, the pass costs those units again.
// Nothing looks ahead and nothing is settled by trying again. Plain arithmetic, no SQL: the
// posting (core/books/BookPosting) gathers the lines and the rows where the pass starts, runs it
// and writes back what changed.
//
// Line by line:
//  - Going out, n units of a row holding q worth v: while the stock covers them at v x n / q (the
//    last units take whatever is left); the part beyond the stock at the latest incoming unit
//    cost as it stood there (that warehouse's, else any warehouse's, else 0). That short part is
//    provisional: it waits in the row, earliest first, for goods to come in.
//  - Coming in, a line brings its own amount (goods at their price), what its other side took out
//    (a transfer), or what the stock is worth (a sales return: the row's average while it holds
//    goods, else what its sale, posted before it, stands at, else the latest incoming unit cost).
//    Into a row below 0 it first fills the waiting short parts, earliest first, at its own unit
//    cost: a line nothing carries on (a sale, a stock-out) is costed again for those units; a
//    transfer is not (its other warehouse took it as it went out), and the difference on its
//    units is the filling line's cost variance (DJL.CBCY), which goes into neither row. So a row
//    back at 0 is worth 0, a row still short its short parts at their provisional costs, and a row
//    holding goods only costs that came in.
//  - A price adjustment sets the value of a row holding goods to its new value.
//
// A correction runs the pass again from where it can change anything: the rows it touches that
// stand below 0 at its place are taken from where they last stood at or above 0, so their waiting
// parts are known. A row below 0 where the pass starts holds its shortage as one part whose lines
// are not known; the posting starts early enough that no line at or after the corrected place
// fills such a part. While a row holds it, its value in the pass is only near what it is (nothing
// is costed from the value of a row below 0, and once the part is filled the row holds the rest
// of the line that filled it): the posting moves the stock rows by what their lines move.
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

namespace kalmor {

// Keyed by warehouse: a few keys at most.
template <class V>
using ByWarehouse = QMap<qint64, V>;

struct BookLine {
    qint64 id = 0;
    qint64 place = 0;  // its document's place in the order of posting
    int djlb = 0;      // the line's own category
    qint64 ckid = 0, ckid2 = 0, ydid = 0;
    double sl = 0, base = 0;  // quantity as entered, and in base units
    double cost = 0;          // CBJE as stored: for goods coming in at their price, their amount
    double variance = 0;      // CBCY as stored
    bool posted = true;       // what it moved is in the stock rows now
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
    // The line that brought `base` units in at `cost`: a line of no quantity costs 0 a unit.
    static BookLatest of(qint64 place, qint64 line, double cost, double base)
    {
        return BookLatest{place, line, base > 0 ? cost / base : 0};
    }
};

// A price adjustment line as the book revalued it.
struct BookAdjustment {
    double sl = 0, je = 0, zhje = 0;
    std::optional<double> dj;
};

// Where the pass starts and what it reads beside its lines, all known before it runs.
struct BookStart {
    qint64 from = 0;     // the place of its first line
    // Lines before this place were posted with the same lines before them: their cost variance
    // and a sales return's cost stay as stored. At or after it everything is costed afresh.
    qint64 changedFrom = 0;
    ByWarehouse<BookRow> rows;  // each row at `from` (a missing one holds nothing)
    // The latest incoming line before `from` into each warehouse the pass asks about (AsksOf; 0:
    // into any), none where nothing came in. One left out counts as none: a pass from the first
    // line of the goods needs none.
    ByWarehouse<std::optional<BookLatest>> latestBefore;
    // The unit cost (per base unit) at which each sale line the pass asks about stands, where it
    // is a posted sale line; one left out is no such line.
    QHash<qint64, double> saleUnits;
};

// What the pass over some lines from a start looks up beside its rows, so that it is read before
// the pass: told by the lines' quantities alone, which no cost changes.
struct BookAsks {
    // Warehouses whose latest incoming line before the pass it may take as a unit cost, each with
    // whether it then takes any warehouse's (0) when that warehouse has none.
    ByWarehouse<bool> latest;
    QList<qint64> saleLines;      // sale lines, not among the lines, whose unit cost
    QSet<qint64> setsLatest;       // warehouses a line of the pass comes into as their latest
};
// `start` without what is asked (its rows and changedFrom).
BookAsks AsksOf(const QList<BookLine> &lines, const BookStart &start);

struct BookOutcome {
    QHash<qint64, double> costs;              // every line the pass costed, as it is to be stored
    QHash<qint64, double> variances;          // and its variance, for the lines at or after changedFrom
    QHash<qint64, BookAdjustment> adjustments;  // price adjustment lines
    // Every row of the start and every row the pass went through, as it ends (near, where a
    // shortage from before the pass is left in it).
    ByWarehouse<BookRow> rows;
    ByWarehouse<std::optional<BookLatest>> latest;  // and its latest incoming line, where the pass set one
};

// The units a line moves, out of one warehouse and, or, into another (0: none).
struct BookSides {
    qint64 out = 0, in = 0;
    double n = 0;
    bool receiving = false;  // the in side is a transfer's receiving warehouse
    bool any = false;
};
BookSides SidesOf(const BookLine &l);

// Whether the line, coming in, becomes the latest incoming line of its warehouse.
bool CountsAsLatest(const BookLine &l, const BookSides &s);

// What a line moves on one stock row: base quantity, value and secondary quantity (ckid 0: no
// such row).
struct RowMove {
    qint64 ckid = 0;
    double q = 0, v = 0, f = 0;
};
// What a line moves on the rows of its goods: out of one warehouse and, or, into another. A price
// adjustment moves only the value of its own row, as `in`.
struct LineMove {
    RowMove out, in;
};
// What the line moves when costed at `cost` with `variance` (as its CBJE and CBCY hold them, with
// the line's sign) and entered with `fsl` secondary units: going out, its base quantity and its
// cost; coming in, its base quantity and its cost less its variance (the difference on the units
// it filled goes into neither row); the secondary units in its category's direction in its own
// warehouse, into the receiving warehouse of a transfer. For a price adjustment `cost` is its
// revaluation (its new value less its old). Each value is rounded as the rows keep it. The pass,
// the walk back over posted lines and the writes to the stock rows all move rows by this.
LineMove MoveOf(const BookLine &l, double cost, double variance, double fsl = 0);
// What the line moved as posted: its stored cost and variance, a price adjustment's stored
// revaluation.
LineMove PostedMove(const BookLine &l, double fsl = 0);

// A row as it stood before the lines (those posted), given it as it stands after them.
BookRow RowBefore(BookRow now, qint64 ckid, const QList<BookLine> &lines);

// The pass over `lines` (by place and ID, every line of the goods from start.from on).
BookOutcome RunBook(const QList<BookLine> &lines, const BookStart &start);

}  // namespace kalmor
