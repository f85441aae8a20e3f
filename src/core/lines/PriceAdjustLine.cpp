/*
 * Keeps the old and new values of a price adjustment line in step with its stock. LoadStockValues
 * fills quantity, unit value and value from the stock row, then lets PriceAdjustRecalc derive the
 * missing half of the new pair from the fresh quantity.
 */
#include "core/lines/PriceAdjustLine.h"

#include "core/db/Money.h"
#include "core/lines/StockValues.h"

namespace kalmor {

namespace {

using F = LineField;

Amount at(F f, double v) { return RoundTo(v, LineFieldScale(f)); }

}  // namespace

QList<LineField> PriceAdjustRecalc(LineValues &line, LineField changed)
{
    const double sl = Val(line.SL);
    switch (changed) {
    case F::SL:
        line.JE = at(F::JE, sl * Val(line.DJ));
        if (!line.ZHDJ)
            return {F::JE};
        line.ZHJE = at(F::ZHJE, sl * *line.ZHDJ);
        return {F::JE, F::ZHJE};
    case F::ZHDJ:
        line.ZHJE = at(F::ZHJE, sl * Val(line.ZHDJ));
        return {F::ZHJE};
    case F::ZHJE:
        // No quantity gives no unit value; the new value stands on its own.
        line.ZHDJ = sl == 0 ? Amount() : at(F::ZHDJ, Val(line.ZHJE) / sl);
        return {F::ZHDJ};
    default:
        return {};
    }
}

bool LoadStockValues(LineValues &line)
{
    double qty = 0, value = 0;
    if (line.HPID != 0 && !ReadStockRow(line.HPID, line.CKID, qty, value))
        return false;
    line.SL = at(F::SL, qty);
    line.DJ = qty == 0 ? Amount() : at(F::DJ, value / qty);
    line.JE = at(F::JE, value);
    // A typed unit value wins over a typed value: with SL 10, ZHDJ 3 and ZHJE 25, ZHJE becomes 30.
    if (line.ZHDJ)
        PriceAdjustRecalc(line, F::ZHDJ);
    else if (line.ZHJE)
        PriceAdjustRecalc(line, F::ZHJE);
    return true;
}

}  // namespace kalmor
