#include "core/lines/LineRules.h"

#include "core/db/DocTypes.h"
#include "core/access/Settings.h"
#include "core/db/StockKinds.h"

namespace kalmor {

namespace {

using Q = QtyCheck;
using P = LastPriceKind;

// One row per line category: tax from the settings, quantity check, range checks on discount and
// tax rate, goods change cuts the source, last price. How it is costed comes from its stock kind.
const LineRules kRules[] = {
    // A purchase order line refuses 0 and a quantity below what was received, as the sales
    // order's does: the save would refuse the same later, with the line no longer in front.
    {1, true, Q::NotBelowDelivered, true, false, P::Purchase},   // purchase order
    {2, true, Q::NotBelowReturned, true, true, P::Purchase},  // purchase receipt
    // A purchase return leaves stock like any stock-out, at what the stock is worth, whatever
    // price it is typed at (the payable falls by its total); its discount and tax rate meet the
    // receipt's ranges (a tax rate of 500 % is never meant).
    {3, true, Q::NotZero, true, true, P::Purchase},
    {4, true, Q::NotBelowDelivered, true, false, P::Sale},       // sales order
    {5, true, Q::NotBelowReturned, true, true, P::Sale},    // sale
    {6, true, Q::NotAboveReturnable, true, true, P::Sale},  // sales return
    {7, false, Q::NotZero, false, false, P::None},         // other stock-in
    {8, false, Q::NotZero, false, false, P::None},          // other stock-out
    {9, false, Q::NotZero, false, false, P::None},          // transfer
    {12, true, Q::None, false, false, P::None},                  // stock count: 0 counted is a count
    {13, false, Q::NotZero, false, false, P::None},         // loss report
    {14, false, Q::NotZero, false, false, P::None},        // surplus report
    {19, false, Q::NotZero, false, false, P::None},        // opening stock
    {1101, false, Q::NotZero, false, false, P::None},       // assembly, going out
    {1102, false, Q::NotZero, false, false, P::None},      // assembly, coming in
};

// The stock documents' own rules beside the table's columns; the cost as its stock kind says.
LineRules withStockRules(LineRules r)
{
    const StockKind &kind = StockKindOf(r.DJLB);
    r.cost = kind.cost == StockCost::OwnAmount ? LineCost::Discounted
           : kind.cost == StockCost::FromStock ? LineCost::FromStock
                                               : LineCost::None;
    r.amountsFromCost = kind.pricedAtCost;
    switch (r.DJLB) {
    case DJLB::AssemblyOut: case DJLB::Surplus:
        r.priceFromAvgCost = true;
        break;
    case DJLB::PriceAdjust:
        // Its quantity is the stock's (read, not typed) and may be 0 until applied.
        r.qtyCheck = QtyCheck::None;
        r.arithmetic = LineArithmetic::PriceAdjust;
        break;
    default:
        break;
    }
    return r;
}

}  // namespace

LineRules LineRulesFor(int djlb)
{
    for (const LineRules &r : kRules)
        if (r.DJLB == djlb)
            return withStockRules(r);
    LineRules r;
    r.DJLB = djlb;
    return withStockRules(r);
}

int DefaultTaxRate()
{
    return LoadIntSetting(QStringLiteral("SHL"));
}

void SetNewLineDefaults(LineValues &line, const LineRules &rules, const QString &headerZDBH,
                        qint64 headerCKID, const QString &guid)
{
    line.ZDBH = headerZDBH;
    line.CKID = headerCKID;
    line.ZK = 1.0;
    line.SHL = rules.taxFromSetting ? double(DefaultTaxRate()) : 0.0;
    line.DJLB = rules.DJLB;
    line.YDID = 0;
    line.GUID = guid;
}

Amount DiscountedLineCost(const LineValues &line)
{
    return line.ZHJE ? line.ZHJE : line.JE;
}

}  // namespace kalmor
