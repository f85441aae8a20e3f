#pragma once
// What differs between the kinds of goods lines: where a new line's tax rate comes from, which
// checks a typed value meets, whether a goods change cuts the line from its source, where the
// line's last price comes from, and how its cost amount is set. LineRulesFor(DJLB) gives the
// rules of each line category; a window may adjust a copy before handing it to LineEntry.

#include "core/lines/LineValues.h"

namespace kalmor {

// The entry-time check on a typed quantity (besides refusing 0).
enum class QtyCheck {
    None,              // nothing is checked, not even 0
    NotZero,           // 0 is refused
    NotBelowReturned,  // 0, and below the line's returned quantity THSL (receipt, sale)
    NotBelowDelivered, // 0, and below the line's received or delivered quantity SHSL (orders)
    NotAboveReturnable // 0, and above what the source line still lets return (sales return)
};

// How CBJE is set when a line is stored in the window's line batch.
enum class LineCost {
    None,       // never set (orders, stock count, price adjustment)
    Discounted, // the line's own discounted amount before tax (goods coming in at their price)
    FromStock   // taken from stock by the document store when the document is applied (PostStock)
};

// Which partner history the unit change looks the last price up in (0: none).
enum class LastPriceKind { None = 0, Purchase = 1, Sale = 2 };

// Which arithmetic a change of an amount runs: the trade line's (LineCalc: price, discount, tax)
// or the price adjustment's (PriceAdjustCalc: old and new stock value of the quantity in stock).
enum class LineArithmetic { Trade, PriceAdjust };

struct LineRules {
    int DJLB = 0;
    bool taxFromSetting = false;  // new lines take SHL from the setting SHL, else 0
    QtyCheck qtyCheck = QtyCheck::NotZero;
    bool rangeChecks = false;     // "折扣" must be 0 < ZK <= 10, "税率" 0 <= SHL <= 100
    bool goodsChangeClearsSource = false;  // a goods change sets YDID 0 and empties BZ
    LastPriceKind lastPrice = LastPriceKind::None;
    LineCost cost = LineCost::None;
    // Stock documents whose lines carry no price of their own (other stock-out, transfer, loss,
    // assembly going out): price and amounts are the cost the store fixes when it applies the
    // line, DJ the unit cost in the line's unit; windows show them read-only.
    bool amountsFromCost = false;
    // A goods, warehouse or unit change presets the price to the average cost of one unit of
    // the line's unit in its warehouse, when there is one (surplus, assembly going out).
    bool priceFromAvgCost = false;
    LineArithmetic arithmetic = LineArithmetic::Trade;
};

// The rules of a line category: 1 to 6 trade documents, 7 to 14 and 19 stock documents,
// 1101/1102 the outgoing and incoming lines of assembly. Any other category gets stock-document
// defaults without cost.
LineRules LineRulesFor(int djlb);

// The tax rate new trade lines and stock-count lines take: the setting SHL as a whole number,
// 0 when it is missing, empty or not a whole number.
int DefaultTaxRate();

// New-line defaults, set with every change handler detached: ZDBH and CKID from the header,
// ZK 1, SHL by the rules, DJLB, YDID 0 and the given GUID (NewGUIDString). Quantity, price and
// amounts stay empty.
void SetNewLineDefaults(LineValues &line, const LineRules &rules, const QString &headerZDBH,
                        qint64 headerCKID, const QString &guid);

// The cost of a line whose goods come in at their own price: the discounted amount before tax
// ZHJE (equal to JE when there is no discount), or JE when the line holds no discounted amount
// (lines filled without arithmetic). Stock is never valued above what the goods cost after the
// discount.
Amount DiscountedLineCost(const LineValues &line);

}  // namespace kalmor
