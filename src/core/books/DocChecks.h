#pragma once
// Save-time checks of a document's lines. Each returns a Refusal: empty when the document
// passes; otherwise one message (a plain box) or error-list lines "第n行…" (the error list
// window), for the window to show before it stops. Rows count from 1 in the order of the lines
// of the same own category (the order of the grid that shows them). The checks read the stored
// state, so the window may run them before saving and the store runs them again inside its
// transaction after it has reversed the stored postings: a stored quantity or amount is only
// counted back while its document is stored as audited.
#include "core/db/DocTypes.h"
#include "core/lines/LineValues.h"

namespace kalmor {

// Every line carries what its category needs (goods, warehouses, quantity; subject and amount
// for other income and general expenses); an empty line set is refused with
// "表身必须录入数据,请检查!". Stops at the first gap, naming its line ("第3行：货品不能为空值!");
// row and field tell which cell to open.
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

// Lines taken from a source (YDID not 0) of a receipt, sale or return point at a line of a
// document of the category they are taken from (an order; a receipt or sale for a return) that
// is stored audited and belongs to the document's partner: a source un-audited, deleted or of
// another partner since the lines were taken cannot be executed (first offender). Other
// categories pass.
Refusal CheckSourceLines(const Document &doc);

// What a source line still lets return to a line of the document with link key `zdbh`, as the
// check above counts it: the line's SL less its THSL, plus what the document's own stored lines
// took from it while the document is stored audited. Empty when there is no such line or the
// lookup failed.
Amount ReturnableQty(qint64 sourceLineId, const QString &zdbh);

// The negative-stock check, unless setting FKC allows negative stock: the base quantities the
// document takes out, summed per goods and warehouse, against the stock there (plus what the
// stored document took out while it is stored as audited) (list).
Refusal CheckStockEnough(const Document &doc);
// The same with FKC already read: `negativeAllowed` is its value.
Refusal CheckStockEnough(const Document &doc, bool negativeAllowed);

// The same check for a reversal, run by the store after it reversed the postings of the stored
// document, unless setting FKC allows negative stock: where the stored lines had brought goods
// in (a transfer into its receiving warehouse), the stock must not now fall below 0, nor below
// where it stood, once the document as saved is applied again (`applying`; un-audit and delete
// apply nothing). Rows are those of the stored lines (list).
Refusal CheckReversalLeavesStock(const Document &doc, bool applying);

// Settlement lines of a payment or receipt: each needs a source document, and may settle no
// more than is open on it (plus its own stored amount while the payment is stored as audited),
// with the same sign (first offender).
Refusal CheckSettlementAmounts(const Document &doc);

}  // namespace kalmor
