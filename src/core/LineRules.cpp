#include "core/LineRules.h"

#include "core/Settings.h"

namespace kalmor {

LineRules LineRulesFor(int djlb)
{
    LineRules r;
    r.DJLB = djlb;
    switch (djlb) {
    case 1:  // purchase order: no quantity check while typing, no cost
        r.taxFromSetting = true;
        r.qtyCheck = QtyCheck::None;
        r.rangeChecks = true;
        r.lastPrice = LastPriceKind::Purchase;
        break;
    case 2:  // purchase receipt
        r.taxFromSetting = true;
        r.qtyCheck = QtyCheck::NotBelowReturned;
        r.rangeChecks = true;
        r.goodsChangeClearsSource = true;
        r.lastPrice = LastPriceKind::Purchase;
        r.cost = LineCost::Discounted;
        break;
    case 3:  // purchase return: takes back what the receipt brought in, at the same discounted cost
        r.taxFromSetting = true;
        r.qtyCheck = QtyCheck::NotZero;
        r.goodsChangeClearsSource = true;
        r.lastPrice = LastPriceKind::Purchase;
        r.cost = LineCost::Discounted;
        break;
    case 4:  // sales order
        r.taxFromSetting = true;
        r.qtyCheck = QtyCheck::NotBelowDelivered;
        r.rangeChecks = true;
        r.lastPrice = LastPriceKind::Sale;
        break;
    case 5:  // sale
        r.taxFromSetting = true;
        r.qtyCheck = QtyCheck::NotBelowReturned;
        r.rangeChecks = true;
        r.goodsChangeClearsSource = true;
        r.lastPrice = LastPriceKind::Sale;
        r.cost = LineCost::FromStock;
        break;
    case 6:  // sales return
        r.taxFromSetting = true;
        r.qtyCheck = QtyCheck::NotAboveReturnable;
        r.rangeChecks = true;
        r.goodsChangeClearsSource = true;
        r.lastPrice = LastPriceKind::Sale;
        r.cost = LineCost::FromStock;
        break;
    case 7:     // other stock-in
    case 14:    // surplus report
    case 19:    // opening stock
    case 1102:  // assembly, coming in
        r.cost = LineCost::Discounted;
        break;
    case 8:     // other stock-out
    case 9:     // transfer
    case 13:    // loss report
    case 1101:  // assembly, going out
        r.cost = LineCost::FromStock;
        break;
    case 12:  // stock count
        r.taxFromSetting = true;
        break;
    default:
        break;
    }
    return r;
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
