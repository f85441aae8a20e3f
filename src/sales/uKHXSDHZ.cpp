/*
 * Sums sales and sales returns per customer through the shared TradeSummary, without the cost and
 * margin columns of HPXSDHZKind.
 */
#include "sales/uKHXSDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKHXSDHZ *frmKHXSDHZ = nullptr;

ui::ReportKind KHXSDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmKHXSDHZ"_s;
    s.caption = u"客户销售汇总表"_s;
    s.tag = 7205;
    s.categories = {DJLB::Sale, DJLB::SalesReturn};
    // Must also stand in categories above: there it brings the return lines in, here it makes them
    // negative.
    s.returnCategory = DJLB::SalesReturn;
    s.partnerKind = 1;
    s.group = ui::SummaryGroup::Partner;
    s.detailClass = u"TfrmXSDMX"_s;
    s.partnerCode = u"客户编号"_s;
    s.partnerName = u"客户名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmKHXSDHZ::TfrmKHXSDHZ(QWidget *owner) : ReportWindow(KHXSDHZKind(), owner)
{
    ui::TrackReference(this, frmKHXSDHZ);
}

}  // namespace kalmor
