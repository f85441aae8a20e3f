#pragma once
// Checks made while a value is typed into a line cell. Each returns the refusal text, or an empty
// text when the value is taken; the grid then keeps its editor open and shows the text. An emptied
// cell is never refused.
//
// Save-time checks of a document's lines. Each returns a Refusal: empty when the document
// passes; otherwise one message (a plain box) or error-list lines "第n行…" (the error list
// window), for the window to show before it stops. Rows count from 1 in the order of the lines
// of the same own category (the order of the grid that shows them). The checks read the stored
// state, so the window may run them before saving and the store runs them again inside its
// transaction after it has reversed the stored postings: a stored quantity or amount is only
// counted back while its document is stored as audited.

#include "core/DocTypes.h"
#include "core/LineRules.h"
#include "core/LineValues.h"

namespace kalmor {

// "数量" by the kind's QtyCheck: 0 gives "货品数量为0,不能继续。"; below the returned quantity
// THSL (when above 0) or the delivered quantity SHSL (when above 0) names the goods and both
// quantities; above `returnable` (sales return lines taken from a sale, YDID not 0; the caller
// passes what the source line still lets return) names the goods and that quantity. The goods
// name is read only when a message needs it.
QString CheckTypedQuantity(const LineValues &line, const LineRules &rules, double typed,
                           Amount returnable = std::nullopt);

// "折扣": "范围:0<折扣<=10,不能继续。" outside 0 < ZK <= 10 (kinds with range checks).
QString CheckTypedDiscount(const LineRules &rules, double typed);

// "税率": "范围:0<=税率<=100,不能继续。" outside 0 <= SHL <= 100 (kinds with range checks).
QString CheckTypedTaxRate(const LineRules &rules, double typed);

// A quantity as the messages show it: its decimals as far as it has any ("3", "2.5", "0.125").
QString QtyText(double v);

// Every line carries what its category needs (goods, warehouses, quantity; account and amount
// for other income); an empty line set is refused with "表身必须录入数据,请检查!". Stops at the
// first gap; row and field tell which cell to open.
Refusal ValidateDocLines(const QList<DocLine> &lines, int category);

// Order lines may not fall below what was received or delivered (list).
Refusal CheckOrderQtyNotBelowReceived(const Document &doc);
// Receipt and sale lines may not exceed what their order lines leave open; lines of the
// document pointing at the same order line are added up (list).
Refusal CheckQtyAgainstOrder(const Document &doc);
// Receipt and sale lines may not fall below what was returned (first offender).
Refusal CheckQtyNotBelowReturned(const Document &doc);
// Return lines may not exceed what their source lines leave returnable, summed per source line
// (first offender).
Refusal CheckReturnQtyAgainstSource(const Document &doc);

// The negative-stock check, unless setting FKC allows negative stock: the base quantities the
// document takes out, summed per goods and warehouse, against the stock there (plus what the
// stored document took out while it is stored as audited) (list).
Refusal CheckStockEnough(const Document &doc);

// Settlement lines of a payment or receipt: each needs a source document, and may settle no
// more than is open on it (plus its own stored amount while the payment is stored as audited),
// with the same sign (first offender).
Refusal CheckSettlementAmounts(const Document &doc);

}  // namespace kalmor
