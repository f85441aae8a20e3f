/*
 * Fills in a trade summary of purchase orders grouped by supplier and turns it into the report
 * window's kind.
 */
#include "purchasing/uGYSJDDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmGYSJDDHZ *frmGYSJDDHZ = nullptr;

ui::ReportKind GYSJDDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmGYSJDDHZ"_s;
    s.caption = u"供应商进货订单汇总表"_s;
    s.tag = 7102;
    s.categories = {DJLB::PurchaseOrder};
    // Orders are the sole category, so there are no returns to subtract.
    s.returnCategory = 0;
    s.partnerKind = 2;
    s.group = ui::SummaryGroup::Partner;
    // Must equal the name under which RegisterPurchasingWindows() registers the detail report.
    s.detailClass = u"TfrmJDDMX"_s;
    s.partnerCode = u"供应商编号"_s;
    s.partnerName = u"供应商名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmGYSJDDHZ::TfrmGYSJDDHZ(QWidget *owner) : ReportWindow(GYSJDDHZKind(), owner)
{
    ui::TrackReference(this, frmGYSJDDHZ);
}

}  // namespace kalmor
