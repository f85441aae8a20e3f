#pragma once
// The summaries of audited trade documents: the lines of a category (with its returns counted
// negative, or one category as stored) totalled per goods and line unit or per partner. The
// statement totals the lines first and names the groups afterwards, so its cost follows the
// lines of the period, not the groups times the names; averages are ratios of the sums, empty
// where the divisor sums to 0. 明细 opens the line detail of the same documents with the filters
// of the last query and the row's goods and unit, or its partner.
//
//   TradeSummary s;
//   s.formName = "frmHPJHDHZ"; s.caption = "货品进货汇总表"; s.tag = 7104;
//   s.categories = {2, 3}; s.returnCategory = 3; s.partnerKind = 2;
//   s.group = SummaryGroup::GoodsUnit; s.detailClass = "TfrmJHDMX";
//   ReportKind k = TradeSummaryKind(s);
#include "ui/ReportKind.h"

namespace kalmor::ui {

enum class SummaryGroup {
    GoodsUnit,  // one row per goods item and line unit; 明细 hands on both
    Partner,    // one row per partner of the header; 明细 hands it on
};

struct TradeSummary {
    QString formName;  // "frmHPJHDHZ"
    QString caption;   // "货品进货汇总表"
    int tag = 0;
    QList<int> categories;   // the documents totalled
    int returnCategory = 0;  // counted negative; 0: every line as stored
    int partnerKind = 2;     // the partner box: 1 customers, 2 suppliers
    SummaryGroup group = SummaryGroup::GoodsUnit;
    QString detailClass;     // the line detail 明细 opens ("TfrmJHDMX")
    QString partnerCode = QStringLiteral("供应商编号");
    QString partnerName = QStringLiteral("供应商名称");
    bool cost = false;       // also totals the cost amount (S.CBJE) for the columns of the margin
};

ReportKind TradeSummaryKind(const TradeSummary &s);

// An average of a summary: a ratio of two sums (see RatioOf) held with 6 decimals.
ReportColumn AverageCol(const QString &field, const QString &dividend, const QString &divisor, const QString &caption);

}  // namespace kalmor::ui
