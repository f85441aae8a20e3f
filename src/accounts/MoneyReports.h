#pragma once
// The report descriptions of the money documents: the lists of payments and receipts, the lists
// of other income and general expenses, and the income and expense line details and summaries
// by subject. The statements and the settlement, balance and overdue queries are in
// PartnerQueries.h.
#include "ui/ReportKind.h"

namespace kalmor {

// What every money report shares: its names, permission number, category (0 for none) and type,
// and the frame's warning on a begin date after the end date, after which the query runs anyway.
ui::ReportKind MoneyReportKind(const QString &formName, const QString &caption, int tag, int djlb, ui::ReportType type);

// "付款单查询" / "收款单查询": the payments (15) or receipts (16), audited or not, filtered by date,
// partner of the one kind, employee, department and number; 查看单据 and a double-click on the
// number open the document. `dateCaption` is the caption of JZRQ ("付款日期").
ui::ReportKind SettlementDocListKind(const QString &formName, const QString &caption, int tag, int djlb,
                                     int partnerKind, const QString &dateCaption);

// "其他收入单查询" / "一般费用单查询": the income (17) or expense (18) documents of any partner,
// with their maker and audit state, filtered also by audit state.
ui::ReportKind IncomeDocListKind(const QString &formName, const QString &caption, int tag, int djlb);

// "其他收入明细表" / "一般费用明细表": the audited lines of one category with their subject, of
// the subjects of `subjectKind` (KJKM.LB 2 income, 3 expense types), lines in document order.
ui::ReportKind IncomeDetailKind(const QString &formName, const QString &caption, int tag, int djlb, int subjectKind);

// "其他收入汇总表" / "一般费用汇总表": the audited lines of one category totalled by subject;
// 明细 opens `detailClass` with the summary's filters and the row's subject (0: every subject,
// as for the lines without one).
ui::ReportKind IncomeSummaryKind(const QString &formName, const QString &caption, int tag, int djlb,
                                 const QString &detailClass);

}  // namespace kalmor
