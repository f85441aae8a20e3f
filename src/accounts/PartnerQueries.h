#pragma once
// The report descriptions of what partners owe and are owed: the statements, the settlement
// queries, the balances and the overdue documents, one of each for customers (partner kind 1)
// and for suppliers (2).
#include "ui/ReportKind.h"

namespace kalmor {

// "客户往来对账" / "供应商往来对账": every audited entry that moved the partner's position, what
// it owes less the advance it holds (WLDWZ.YSYF - YUSYF), each signed by its effect on it:
//   - the opening receivable or payable (+) and the opening advance (-);
//   - sales or purchase receipts (+) and their returns (-), at their total;
//   - their money rows and those of receipts or payments (-; + on returns), except the rows on
//     the advance subjects (KJKM 2, 3), which only move money between the debt and the advance;
//   - other income and general expenses (+ where they add to what the partner owes: income of a
//     customer, an expense owed to a supplier; - otherwise) and their money rows, the opposite;
//   - deposits on orders (-), under their order.
// A money row carries the number, date and partner of its document. The footer is the change of
// the position over the period and, over all time, the balance. Opening rows are answered with a
// message; any other row opens its document.
ui::ReportKind PartnerStatementKind(int dwlb);

// "客户结算查询" / "供应商结算查询": audited sales and returns (purchase receipts and returns) and
// opening receivables (payables) of the kind with their total, settled and open amounts, returns
// negative; an opening row, never settled, counts as open in full. "收款情况" narrows them to
// the open ("未结清") or the settled ("已结清") ones.
ui::ReportKind SettlementQueryKind(int dwlb);

// "客户应收预收" / "供应商应付预付": the balance row of each partner of the kind.
ui::ReportKind BalanceQueryKind(int dwlb);

// "超期应收款查询" / "超期应付款查询": audited sales (purchase receipts) with an amount still open
// whose agreed date (JZRQ) is before the end date.
ui::ReportKind OverdueQueryKind(int dwlb);

}  // namespace kalmor
