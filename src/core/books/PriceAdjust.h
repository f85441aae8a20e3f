#pragma once
// The price adjustment ("调价单", category 10): revalues the goods in stock of a warehouse
// without moving them. A line holds the stock's quantity SL, its old unit value DJ and old value
// JE, and the new unit value ZHDJ and new value ZHJE; the adjustment is ZHJE - JE.
//
// The values are read when the line is typed but the document may be applied much later, when
// the stock has moved. The posting (core/books/StockPosting.h) therefore revalues the stock as it stands
// at the document's place in the order of posting: the stock's value becomes the line's new value
// and never "the old difference added to whatever the value has become". Applying stores on the
// line what it revalued: SL := the quantity in the base unit (DWID := the base unit), DJ and JE :=
// the old unit value and value; ZHJE stays what was entered while the quantity is the one the line
// was typed for, and becomes ZHDJ x the quantity otherwise. A stock that holds nothing there keeps
// its value.
#include "core/db/DocTypes.h"
#include "core/lines/PriceAdjustLine.h"

namespace kalmor {

// The refusals of a price adjustment's lines: two lines of one goods in one warehouse (the
// second one named, as one message); when `applying`, lines whose warehouse holds no quantity
// of the goods (error list), since there is nothing to revalue, and lines whose new unit value,
// or new value for a quantity above 0, is below 0.
Refusal CheckPriceAdjustLines(const Document &doc, bool applying);

}  // namespace kalmor
