#pragma once
// A price adjustment line ("调价单") as it is typed: the stock it revalues, read when its goods or
// warehouse change, and the arithmetic between its old and new values. What applying it does
// to the stock is the posting's (core/books/PriceAdjust.h).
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

}  // namespace kalmor
