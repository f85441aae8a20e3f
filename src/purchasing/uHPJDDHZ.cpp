/*
 * Fills in a trade summary of purchase orders grouped by goods and unit and turns it into the
 * report window's kind.
 */
#include "purchasing/uHPJDDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPJDDHZ *frmHPJDDHZ = nullptr;

ui::ReportKind HPJDDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmHPJDDHZ"_s;
    s.caption = u"货品进货订单汇总表"_s;
    s.tag = 7101;
    s.categories = {DJLB::PurchaseOrder};
    s.returnCategory = 0;
    s.partnerKind = 2;
    // Grouping includes the unit, so goods ordered in two units give two rows.
    s.group = ui::SummaryGroup::GoodsUnit;
    s.detailClass = u"TfrmJDDMX"_s;
    s.partnerCode = u"供应商编号"_s;
    s.partnerName = u"供应商名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmHPJDDHZ::TfrmHPJDDHZ(QWidget *owner) : ReportWindow(HPJDDHZKind(), owner)
{
    ui::TrackReference(this, frmHPJDDHZ);
}

}  // namespace kalmor
