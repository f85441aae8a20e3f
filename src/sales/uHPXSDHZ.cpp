/*
 * Sums sales less returns per goods and unit, building the common summary first and then adding
 * cost, margin and margin rate to its columns.
 */
#include "sales/uHPXSDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPXSDHZ *frmHPXSDHZ = nullptr;

ui::ReportKind HPXSDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmHPXSDHZ"_s;
    s.caption = u"货品销售汇总表"_s;
    s.tag = 7204;
    s.categories = {DJLB::Sale, DJLB::SalesReturn};
    s.returnCategory = DJLB::SalesReturn;
    s.partnerKind = 1;
    s.group = ui::SummaryGroup::GoodsUnit;
    s.detailClass = u"TfrmXSDMX"_s;
    s.partnerCode = u"客户编号"_s;
    s.partnerName = u"客户名称"_s;
    // The columns inserted below read S.CBJE; KHXSDHZKind adds no such columns and leaves this
    // unset.
    s.cost = true;
    ui::ReportKind k = ui::TradeSummaryKind(s);
    // The margin rate in percent of the group's net amount before tax.
    const QString margin = ui::SaleMargin(u"S"_s);
    // The rate comes from the group's totals, not from averaging line rates: a margin of 20 on a
    // ZHJE of 80 gives 20*100/80 = 25.
    ui::InsertColumnsAfter(k.columns, u"JSHJ"_s,
                           {ui::MoneyCol(u"CBJE"_s, u"S.CBJE"_s, u"销售成本"_s),
                            ui::MoneyCol(u"XSML"_s, margin, u"销售毛利"_s),
                            ui::AverageCol(u"XSMLL"_s, margin + u"*100"_s, u"S.ZHJE"_s, u"销售毛利率"_s)});
    return k;
}

TfrmHPXSDHZ::TfrmHPXSDHZ(QWidget *owner) : ReportWindow(HPXSDHZKind(), owner)
{
    ui::TrackReference(this, frmHPXSDHZ);
}

}  // namespace kalmor
