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
#include "core/lines/LineValues.h"

namespace kalmor {

// The arithmetic of a price adjustment line after `changed` was set (empty values count as 0):
//   SL:   JE := SL x DJ; ZHJE := SL x ZHDJ (while ZHDJ holds a value)
//   ZHDJ: ZHJE := SL x ZHDJ
//   ZHJE: ZHDJ := ZHJE / SL, empty while SL is 0
// Any other field computes nothing. Returns the fields it assigned, in order.
QList<LineField> PriceAdjustRecalc(LineValues &line, LineField changed);

// Loads the stock of the line's goods in its warehouse into the line (goods or warehouse
// changed): SL := the quantity, DJ := value / quantity (empty while the quantity is 0), JE := the
// value; the new value follows the new unit value (ZHJE := SL x ZHDJ), or, when only a new value
// was typed, the unit value follows it. No stock row reads as 0 and 0. False when the read
// failed (message shown); the line is then unchanged.
bool LoadStockValues(LineValues &line);

// The refusals of a price adjustment's lines: two lines of one goods in one warehouse (the
// second one named, as one message); when `applying`, lines whose warehouse holds no quantity
// of the goods (error list), since there is nothing to revalue.
Refusal CheckPriceAdjustLines(const Document &doc, bool applying);

}  // namespace kalmor
