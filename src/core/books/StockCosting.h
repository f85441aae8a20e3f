#pragma once
// The moving average of a stock row (warehouse, goods) as the trade keeps it, negative stock
// included. Plain arithmetic on the row's base quantity q and value v; the posting feeds it the
// rows it reads and writes what it answers.
//
// Going out, n base units: while the stock covers them (q > 0, n <= q) at v / q, a line taking
// all of it takes exactly v; the part beyond the stock at the fallback unit cost f (the latest
// incoming unit cost of the goods in the warehouse, else in any warehouse, else 0); from a stock
// at or below 0 all of it at f. The row's value moves by exactly the cost. The part beyond the
// stock is provisional: the books (core/books/StockBook.h) cost it again at the unit cost of the line
// that fills it.

namespace kalmor {

struct StockState {
    double qty = 0, value = 0;
};

// The cost amount (2 decimals, as CBJE is held) of n > 0 base units going out of `s`; fallback
// is the unit cost taken beyond the stock.
double OutgoingCost(const StockState &s, double n, double fallback);
// Whether OutgoingCost takes any of the n units at the fallback (when not, the fallback need not
// be looked up).
bool TakesFallback(const StockState &s, double n);

// The same, split: the cost, the base units beyond the stock (0 while it covers them), and what
// those are worth in the row once it went out (the cost less the value the stock had: the row is
// then worth minus that).
struct OutgoingSplit {
    double cost = 0, shortQty = 0, pv = 0;
};
OutgoingSplit SplitOutgoing(const StockState &s, double n, double fallback);

// The stock's own average unit cost (v / q), 0 without a quantity.
double StockUnitCost(const StockState &s);

}  // namespace kalmor
