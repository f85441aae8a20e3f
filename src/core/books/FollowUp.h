#pragma once
// 生单: the follow-up document made from an audited one — a receipt from a purchase order, a
// return from a purchase receipt (and likewise on the sales side). It carries the source's
// partner, employee, department and (as the rule says) warehouse, and one line for each source
// line still open: the quantity not yet received or returned, pointing back at its source line
// (YDID), with the source's unit, prices, discount and tax rate and the amounts recomputed from
// the open quantity by the line arithmetic (RecalcBySL), never copied beside a smaller quantity.
// 选单 (core/books/SourceLines.h) makes its lines with the same LineFromSource.
//
//   FollowUpRule r{DJLB::PurchaseReturn, u"THSL"_s, u"进货单："_s,
//                  u"单据已经执行完毕，不能生成进货退货单。"_s};
//   const FollowUp f = BuildFollowUp(receiptId, r);
//   if (f.refusal.refused()) show it; else open the target window filled with f.header, f.lines
//
// Nothing is stored: the operator completes and saves the new document in its window, where its
// own checks (quantities against the source, stock) apply.
#include "core/db/DocTypes.h"
#include "core/lines/LineValues.h"

namespace kalmor {

struct FollowUpRule {
    int targetDjlb = 0;       // category of the new document (its lines take it as well)
    QString counter;          // the source lines' counter of what was done: "SHSL" or "THSL"
    QString note;             // each line's BZ: this text followed by the source's DJBH
    QString finished;         // refusal when no line is open any more
    bool copyWarehouse = true;     // the header's warehouse goes over
    // The lines' FSL go over, in the share taken (sales 生单 and a sales return's 选单: not, left
    // for entry).
    bool copySecondaryQty = true;
};

struct FollowUp {
    Refusal refusal;          // not audited, nothing open, or a failed read
    DocHeader header;         // DJLB, DWID, JBRID, BMID and CKID; numbers and dates are the window's
    QList<LineValues> lines;  // ZDBH and GUID left to the window that takes them
};

// One line taken from a source line (生单 and 选单): the source's goods, warehouse, unit, prices,
// discount and tax rate; `qty` with the amounts recomputed for it; the secondary quantity FSL,
// when the rule takes it, in the share of the source's quantity that is taken (all of it when
// the whole quantity is taken), at its 2 decimals; YDID the source line; BZ the rule's note and
// the source's number; DJLB the rule's target category.
LineValues LineFromSource(const LineValues &source, qint64 sourceLineId, double qty, const FollowUpRule &rule,
                          const QString &sourceNumber);

// The follow-up of the stored document `sourceId` by the rule. Refused with "当前单据没有审核，不能
// 生单。" while the source is not stored audited, and with rule.finished when no line has an open
// quantity above 0.
FollowUp BuildFollowUp(qint64 sourceId, const FollowUpRule &rule);

}  // namespace kalmor
