#include "core/books/StockCosting.h"

#include "core/db/Money.h"

namespace kalmor {

double OutgoingCost(const StockState &s, double n, double fallback)
{
    const double q = Round4(s.qty), v = s.value;
    if (q > 0 && Round4(n) == q)
        return Round2(v);  // the last units carry whatever value is left
    if (q > 0 && n < q)
        return Round2(v * n / q);  // v x n / q rather than (v / q) x n: all 3 of 100 over 3 cost 100
    if (q > 0)
        return Round2(v + (n - q) * fallback);
    return Round2(n * fallback);
}

bool TakesFallback(const StockState &s, double n)
{
    const double q = Round4(s.qty);
    return !(q > 0 && (Round4(n) == q || n < q));
}

OutgoingSplit SplitOutgoing(const StockState &s, double n, double fallback)
{
    OutgoingSplit o;
    o.cost = OutgoingCost(s, n, fallback);
    const double q = Round4(s.qty);
    if (q > 0 && Round4(n) <= q)
        return o;
    o.shortQty = Round4(q > 0 ? n - q : n);
    o.pv = Round4(q > 0 ? o.cost - s.value : o.cost);
    return o;
}

double StockUnitCost(const StockState &s)
{
    return Round4(s.qty) == 0 ? 0.0 : s.value / s.qty;
}

}  // namespace kalmor
