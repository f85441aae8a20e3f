/*
 * Sums sales orders per goods and unit: HPXDDHZKind fills a TradeSummary, TradeSummaryKind turns
 * it into the report kind, and the constructor passes that to ReportWindow.
 */
#include "sales/uHPXDDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPXDDHZ *frmHPXDDHZ = nullptr;

ui::ReportKind HPXDDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmHPXDDHZ"_s;
    s.caption = u"货品销售订单汇总表"_s;
    s.tag = 7201;
    s.categories = {DJLB::SalesOrder};
    // 0 means no category is negated, since orders are listed alone.
    s.returnCategory = 0;
    s.partnerKind = 1;
    s.group = ui::SummaryGroup::GoodsUnit;
    s.detailClass = u"TfrmXDDMX"_s;
    s.partnerCode = u"客户编号"_s;
    s.partnerName = u"客户名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmHPXDDHZ::TfrmHPXDDHZ(QWidget *owner) : ReportWindow(HPXDDHZKind(), owner)
{
    ui::TrackReference(this, frmHPXDDHZ);
}

}  // namespace kalmor
