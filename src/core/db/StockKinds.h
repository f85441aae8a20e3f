#pragma once
// How a line category moves stock: which way it moves goods, where its cost comes from, whether
// another row takes its cost over, whether its lines show their cost as price and amounts, and
// whether an audited document of it has a place in the order of posting. Each category's is a
// column of the table of document kinds (DocKinds.cpp); the posting, the checks, the windows and
// the statements that pick lines by category all ask it there.
#include <QList>
#include <QString>

#include <functional>

namespace kalmor {

enum class StockMove {
    None,    // moves nothing (orders, counts, money documents)
    In,      // adds to its warehouse CKID
    Out,     // takes out of its warehouse CKID
    Across,  // takes out of CKID and adds to CKID2 (a transfer)
    Revalue  // changes the value of its warehouse's stock alone (a price adjustment)
};

enum class StockCost {
    None,       // carries no cost
    OwnAmount,  // its own discounted amount before tax (goods coming in at their price)
    FromStock   // what the stock is worth when it is posted (the books fix it)
};

struct StockKind {
    StockMove move = StockMove::None;
    StockCost cost = StockCost::None;
    // Another row takes its cost over (a transfer's receiving warehouse): filling its shortage
    // later never costs it again; the difference is the filling line's cost variance.
    bool carried = false;
    // Carries no price of its own: price and amounts show the cost the posting fixes.
    bool pricedAtCost = false;
    // Its document's total is the sum of those lines (and follows their cost).
    bool totalFollowsCost = false;
    // An audited document of it has a place in the order of posting (DJ.SHXH), which the books
    // follow: it moves or revalues stock, or holds lines that do (an assembly).
    bool placed = false;

    // +1 adds to CKID, -1 takes out of CKID (a transfer too), 0 neither.
    int sign() const { return move == StockMove::In ? 1 : (move == StockMove::Out || move == StockMove::Across) ? -1 : 0; }
};

// The kind of a line category (DJL.DJLB; 1101/1102 the two sides of an assembly); a category
// not in the table moves nothing.
const StockKind &StockKindOf(int djlb);

// The categories (lines' or headers') meeting `test`, as a list for IN (...): "2,6,7".
QString StockCategoriesSql(const std::function<bool(const StockKind &)> &test);
QList<int> StockCategories(const std::function<bool(const StockKind &)> &test);

}  // namespace kalmor
