#pragma once
// 选单: a document takes open lines of audited source documents of one partner — a receipt from
// purchase orders, a purchase return from receipts, a sale from sales orders, a sales return
// from sales. The chooser lists the documents and their open lines with these statements; the
// host turns the ticked lines into its own with TakeSourceLines, through the same LineFromSource
// as 生单, so both make the same line of the same source.
//
//   SourceRule r{DJLB::PurchaseOrder, {DJLB::PurchaseReceipt, u"SHSL"_s, u"进货订单："_s, QString()}};
//   const OpenQty open = OpenQtyFor(r, hostId);      // once per chooser
//   model->open(SourceDocumentsSQL(r, open, filters)) ...  SourceLinesSQL(r, open, zdbh) ...
//   const SourceLines s = TakeSourceLines(r, hostId, tickedLineIds);
//   if (s.refusal.refused()) show it; else replace or append s.lines, partner s.DWID
//
// What is open on a source line is its quantity less what was received or delivered (SHSL, order
// lines) or returned (THSL, receipt and sale lines), plus what the host itself took from it while
// the host is stored audited (its posting counted that in, and taking the line again replaces
// it); only a line with more than 0 open is offered. Nothing is stored here.
#include "core/books/FollowUp.h"
#include "core/masters/Pickers.h"
#include "core/books/ReportSql.h"

namespace kalmor {

struct SourceRule {
    int sourceDjlb = 0;  // the category offered: 1, 2, 4 or 5
    FollowUpRule lines;  // the host's category, the counter, the note, whether FSL goes over
};

// The open quantity of a source line "DL" as a SQL expression with its bound values. ok is false
// when the host's state could not be read (the message has been shown).
struct OpenQty {
    QString expr;
    Params params;
    bool ok = true;
};
OpenQty OpenQtyFor(const SourceRule &rule, qint64 hostId);

// The documents offered: audited, of the source category, with a line open, the filters (date,
// partner, number) applied, in ID order. Fields: ID, XZ (0), DJBH, DJRQ, DWMC, JE, JBR, BZ, DWID,
// ZDBH.
BoundSql SourceDocumentsSQL(const SourceRule &rule, const OpenQty &open, const QList<ReportCondition> &filters);

// The open lines of one offered document (its ZDBH), in ID order. Fields: ID, XZ (0), HPBH,
// HPMC, SL, ZXSL (what was received, delivered or returned), KSL (open), DJ, JE, BZ.
BoundSql SourceLinesSQL(const SourceRule &rule, const OpenQty &open, const QString &zdbh);

struct SourceLines {
    Refusal refusal;          // nothing open any more, two partners, or a failed read
    qint64 DWID = 0;          // the partner of the source documents
    QList<LineValues> lines;  // in the order of the source documents and their lines
};

// The host's lines from the chosen source lines, read again now: lines no longer open, or whose
// document is no longer audited, are left out; the quantity is what is open for the host.
// Refused with "至少选择一条有效数据。" when none is left and "请选择与同一单位关联的单据。" when
// they belong to more than one partner.
SourceLines TakeSourceLines(const SourceRule &rule, qint64 hostId, const QList<qint64> &lineIds);

}  // namespace kalmor
