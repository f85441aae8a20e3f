#pragma once
// Save and audit checks of the money documents: payments (15) and receipts (16), which settle
// open purchase and sales documents, and other income (17) and general expenses (18), whose
// rest stays on the partner's balance. The store runs them inside its transaction; every
// refusal names the message and, where one cell is to blame, the row and field.
#include "core/db/DocTypes.h"

namespace kalmor {

// The documents a payment or receipt settles: purchase receipts and returns (2, 3) for 15,
// sales and sales returns (5, 6) for 16; empty for other categories.
QList<int> SettlementSourceCategories(int djlb);

// A payment or receipt, in this order: the partner (missingPartner), "未分配金额转入" chosen
// (field "YY"), under "应付"/"应收" the lines settling no more than the money rows pay, at
// least one money row, every money row on a subject, the sources (CheckSettlementSources) and
// the amounts (CheckSettlementAmounts).
Refusal CheckSettlementDocSave(const Document &doc, const QString &missingPartner);
// Auditing a saved payment or receipt: its sources and amounts again, since another payment
// may have settled the same documents meanwhile.
Refusal CheckSettlementDocAudit(const Document &doc);

// Every settlement line names an audited source document of the categories its payment or
// receipt settles, of the header's partner ("请选择与同一单位关联的单据。").
Refusal CheckSettlementSources(const Document &doc);

// Other income and general expenses: the partner, the lines (a subject and an amount each,
// at least one), every money row on a subject.
Refusal CheckIncomeDocSave(const Document &doc, const QString &missingPartner);

// Every money row names a subject ("第1行：会计科目不能为空值!", Refusal::moneyRow set).
Refusal CheckMoneyRowSubjects(const Document &doc);

// Installs the checks above in the store for one of the categories 15 to 18 (save and audit).
void InstallMoneyDocChecks(int djlb, const QString &missingPartner);

}  // namespace kalmor
