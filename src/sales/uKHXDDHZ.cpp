/*
 * Sums sales orders per customer, with the same TradeSummary path as HPXDDHZKind but a different
 * group.
 */
#include "sales/uKHXDDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKHXDDHZ *frmKHXDDHZ = nullptr;

ui::ReportKind KHXDDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmKHXDDHZ"_s;
    s.caption = u"客户销售订单汇总表"_s;
    s.tag = 7202;
    s.categories = {DJLB::SalesOrder};
    s.returnCategory = 0;
    s.partnerKind = 1;
    s.group = ui::SummaryGroup::Partner;
    // This string must equal the name under which RegisterSalesWindows enters the order line
    // report, or the detail window cannot be found.
    s.detailClass = u"TfrmXDDMX"_s;
    s.partnerCode = u"客户编号"_s;
    s.partnerName = u"客户名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmKHXDDHZ::TfrmKHXDDHZ(QWidget *owner) : ReportWindow(KHXDDHZKind(), owner)
{
    ui::TrackReference(this, frmKHXDDHZ);
}

}  // namespace kalmor
