#pragma once
// The refusals of the document windows, in one place so that a window can ask them before it
// puts a question to the user, and the document store asks them again inside its transaction,
// where they decide. What a kind refuses follows from its category.
#include "core/db/DocTypes.h"
#include "core/books/DocumentStore.h"

namespace kalmor {

// Lines of another document were taken from this one: returns from a receipt or sale, receipts
// or sales from an order, a stored loss or surplus report from a stock count. Other
// categories: never. ok is false when the lookup failed.
bool DocLinesTaken(int djlb, qint64 id, bool *ok = nullptr);

// A save of a stored order, receipt or sale that drops a line a line of another document (audited
// or not) was taken from: refused with the kind's own text ("该行货品已经被退货单选用，不能删除。"
// for receipts and sales). The store runs it on every save, whoever asks.
Refusal RefuseTakenLineDropped(const Document &doc);

// Modifying a stored document: a payment or receipt settled it ("此单已付过款，不能进行修改。").
Refusal RefuseModify(int djlb, qint64 id);
// Deleting: settled, or lines of another document were taken from it.
Refusal RefuseRemove(int djlb, qint64 id);
// Auditing or un-auditing (one button, the same refusals both ways).
Refusal RefuseAuditToggle(int djlb, qint64 id);
// The quantity checks of an auditor's save and of an audit, by category: receipts and sales not
// below their returned quantity and, with CLJDD (purchases) or CLXDD (sales) on, within their
// order lines, sales then within the stock (CheckStockEnough); returns within their source
// lines, purchase returns then within the stock; orders, with the order setting on, not below
// their received quantity.
Refusal AuditQuantityChecks(const Document &doc);

// What a save without partner is refused with, by category ("供应商不能为空值" for purchases and
// payments ...); empty for the kinds without a partner.
QString MissingPartnerText(int djlb);

// Installs the checks of every document category in the store. Save first needs every text to
// fit its column (CheckDocTexts), then the partner
// (MissingPartnerText), complete lines and lines taken from sources that still stand
// (CheckSourceLines), refuses a settled stored document, and runs the audit checks for an
// auditor; audit, un-audit and delete run the refusals above. Taking back a receipt or a sales
// return (un-audit, delete, a save over it) may not leave a stock below 0 while negative stock is
// forbidden (CheckReversalLeavesStock). Payments, receipts, income and
// expenses get their own (core/books/MoneyDocChecks.h), stock documents theirs (core/books/StockDocChecks.h),
// the stock count its own (core/books/StockCount.h). The document store calls it once, before its first
// action, so that every path (windows, imports, tools) goes through the same checks.
void InstallStoreChecks();

}  // namespace kalmor
