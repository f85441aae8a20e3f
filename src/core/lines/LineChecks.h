#pragma once
// Checks made while a value is typed into a line cell. Each returns the refusal text, or an empty
// text when the value is taken; the grid then keeps its editor open and shows the text. An emptied
// cell is never refused.

#include "core/lines/LineRules.h"
#include "core/lines/LineValues.h"

namespace kalmor {

// "数量" by the kind's QtyCheck: 0 gives "货品数量为0,不能继续。"; below the returned quantity
// THSL (when above 0) or the delivered quantity SHSL (when above 0) names the goods and both
// quantities; above `returnable` (sales return lines taken from a sale, YDID not 0; the caller
// passes what the source line still lets return) names the goods and that quantity. `taken` is
// what stored lines of other documents took from this line, audited or not (the caller passes it
// where the kind guards taken lines): a line may not fall below it either, for the documents
// that took it could then be neither audited nor saved as they stand; it is named as the
// returned or received quantity. The goods name is read only when a message needs it.
QString CheckTypedQuantity(const LineValues &line, const LineRules &rules, double typed,
                           Amount returnable = std::nullopt, Amount taken = std::nullopt);

// "折扣": "范围:0<折扣<=10,不能继续。" outside 0 < ZK <= 10 (kinds with range checks).
QString CheckTypedDiscount(const LineRules &rules, double typed);

// "税率": "范围:0<=税率<=100,不能继续。" outside 0 <= SHL <= 100 (kinds with range checks).
QString CheckTypedTaxRate(const LineRules &rules, double typed);

}  // namespace kalmor
