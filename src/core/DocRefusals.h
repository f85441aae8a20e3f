#pragma once
// The refusals of the document windows, in one place so that a window can ask them before it
// puts a question to the user, and the document store asks them again inside its transaction,
// where they decide. What a kind refuses follows from its category.
#include "core/DocTypes.h"
#include "core/DocumentStore.h"

namespace kalmor {

// Lines of another document were taken from this one: returns from a receipt or sale, receipts
// or sales from an order, a stored loss or surplus report from a stock count. Other
// categories: never. ok is false when the lookup failed.
bool DocLinesTaken(int djlb, qint64 id, bool *ok = nullptr);

// Modifying a stored document: a payment or receipt settled it ("此单已付过款，不能进行修改。").
Refusal RefuseModify(int djlb, qint64 id);
// Deleting: settled, or lines of another document were taken from it.
Refusal RefuseRemove(int djlb, qint64 id);
// Auditing or un-auditing (one button, the same refusals both ways).
Refusal RefuseAuditToggle(int djlb, qint64 id);
// The quantity checks of an auditor's save and of an audit, by category: receipts and sales not
// below their returned quantity and, with CLJDD (purchases) or CLXDD (sales) on, within their
// order lines, sales then within the stock (CheckStockEnough); returns within their source
// lines; orders, with the order setting on, not below their received quantity.
Refusal AuditQuantityChecks(const Document &doc);

// Installs the window's checks of a category in the store (once per category and process):
// save needs the partner (missingPartner names it; empty when the kind has no partner),
// complete lines and lines taken from sources that still stand (CheckSourceLines), refuses a
// settled stored document, and runs the audit checks for an auditor; audit, un-audit and delete
// run the refusals above. Payments, receipts, income and expenses get their own
// (core/MoneyDocChecks.h). True when they were installed now (the
// first window of the category), so that a kind adds its own checks once as well.
bool InstallDocumentChecks(int djlb, const QString &missingPartner);

}  // namespace kalmor
