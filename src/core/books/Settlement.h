#pragma once
// Settlement of trade documents: header totals, the settlement-tracking row, and the postings
// of payments (15) and receipts (16) to the documents they settle and to partner balances.
#include "core/books/PartnerLedger.h"
#include "core/db/DocTypes.h"

namespace kalmor {

// Header totals of a purchase receipt/return, sale or sales return: JE = sum of the lines'
// JSHJ (T), P = sum of the money rows; T >= P: YJSJE = P, WJSJE = T - P, BCJSJE = P; otherwise
// YJSJE = T, WJSJE = 0, BCJSJE = T. So YJSJE + WJSJE = JE always.
void SetTotalsWithPayment(Document &doc);
// Documents without settlement: JE = YJSJE = WJSJE = sum of the lines' JSHJ (an assembly: of its
// incoming lines), BCJSJE = 0.
void SetTotalsNoPayment(Document &doc);
// A document as it stands: P, the sum of its money rows' JE, and S, the sum of its lines' BCJSJE
// (what a payment or receipt settles now).
double DocPaidTotal(const Document &doc);
double DocSettledTotal(const Document &doc);

// Payments and receipts: JE = P, the sum of the money rows' JE; and the unallocated amount
// YYJE from P and S, the sum of the lines' BCJSJE: S - P under "应付"/"应收" (what reduces the
// balance beyond the settled documents, 0 or below), P - S under "预付"/"预收" (what goes to
// the advance); kept as it is under any other YY.
void SumLinesToHeaderJE(Document &doc);
// Other income and general expenses: JE = the sum of the lines' JE (the income or expense).
void SumLineAmountsToHeaderJE(Document &doc);

// Keeps the settlement-tracking row of a trade document (a DJL row without ZDBH whose YDID is
// the document): JE and WJSJE the document total, BCJSJE what was paid with it, YE the rest;
// negated for returns. Applying inserts the row when missing; reversing only updates it.
// `fresh`: the document was inserted by the running action, so it has no row yet to update.
bool PostSettlementTrack(const DocHeader &doc, int direction, const DocAmounts &sums, bool fresh = false);

// The three postings of a payment or receipt, always run together in this order.
// Settled documents: YJSJE += x, WJSJE -= x (x the line's BCJSJE, negated for returns).
bool PostSettlementToDocs(const DocHeader &doc, int direction);
// The tracking row and the settlement lines of other payments/receipts of the same document.
bool PostSettlementToTracks(const DocHeader &doc, int direction);
// The partner's balance: YSYF falls by what the lines settle, the rest of the money goes by YY,
// money from the advance subjects leaves the advance. `last` as for PostPartnerLedger.
bool PostSettlementToLedger(const DocHeader &doc, int direction, SharedRows *last = nullptr);

// Appends one settlement line per document of the "|"-joined ID list that no line carries yet
// (after removing every line unless keep): YDID, and JE, YJSJE, WJSJE of the document as stored,
// negated for returns, 0 for other categories; ZDBH, DJLB, SKLB 2 and GUID as a new line of the
// payment or receipt gets them. False when a lookup failed.
bool AddSettlementSourceDocs(Document &doc, bool keep, const QString &idList);

// True when a settlement line of any stored payment or receipt points at the document.
bool DocHasSettlement(qint64 docId, bool *ok = nullptr);

}  // namespace kalmor
