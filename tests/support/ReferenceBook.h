#pragma once
// The books of the goods worked out plainly from the costing rule, apart from the program's own
// posting: the audited lines go in, each line's cost and cost variance, each price adjustment's
// values and each stock row come out. One pass forward per goods item over its lines in the
// order of posting; nothing is searched or solved. The tests hold the store against it
// (BookCheck.h reads its input from the database and compares).
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>

#include <optional>

namespace kalmor::test {

// One audited line as the books see it.
struct RefLine {
    qint64 place = 0, id = 0;  // DJL.SHXH, DJL.ID: the order of posting
    int djlb = 0;              // the line's own category
    qint64 hpid = 0, ckid = 0, ckid2 = 0;
    double base = 0;  // quantity in base units, signed like SL
    double own = 0;   // the stored CBJE: what a line costed from its amount brings in
    qint64 ydid = 0;  // a sales return's sale line
    // A price adjustment (10): the typed new unit value (may be null), the new value and the
    // quantity as stored.
    std::optional<double> zhdj;
    double zhje = 0, sl = 0;
};

// A line's cost and cost variance as stored: signed like the line, 2 decimals.
struct RefCost {
    double cost = 0, variance = 0;
};

// A price adjustment's values as stored back. `applied`: the row held goods at its place, and
// SL and DJ were set from it; otherwise SL stays as stored and DJ is not the books' business.
struct RefAdjust {
    bool applied = false;
    double sl = 0, dj = 0, je = 0, zhje = 0;
};

// A stock row at the end: quantity, value, its latest incoming line (0: none).
struct RefRow {
    double q = 0, v = 0;
    qint64 latest = 0;
};

using RowKey = QPair<qint64, qint64>;  // (warehouse, goods)

struct RefBooks {
    QHash<qint64, RefCost> costs;          // by line ID, every line that moved goods
    QHash<qint64, RefAdjust> adjustments;  // by line ID, every price adjustment with a warehouse
    QMap<RowKey, RefRow> rows;             // every row a line moved goods into or out of
};

// +1 for categories that add to their warehouse, -1 for those that take out (transfers
// included), 0 for the rest.
int RefSign(int djlb);
// The categories costed from their own amount when they come in (2, 7, 14, 19, 1102).
bool RefOwnAmount(int djlb);

// Where a line moves its goods: out of `out`, into `in` (0: no such side). `receiving`: the in
// side is a transfer's receiving warehouse.
struct RefSides {
    qint64 out = 0, in = 0;
    bool receiving = false;
};
RefSides RefSidesOf(const RefLine &l);

// The books of the lines, of any goods and in any order given: each goods item's lines are
// posted by (place, id).
RefBooks PostReference(QList<RefLine> lines);

}  // namespace kalmor::test
