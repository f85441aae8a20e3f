/*
 * Fills in a trade summary of receipts and returns grouped by goods and unit and turns it into the
 * report window's kind.
 */
#include "purchasing/uHPJHDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPJHDHZ *frmHPJHDHZ = nullptr;

ui::ReportKind HPJHDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmHPJHDHZ"_s;
    s.caption = u"货品进货汇总表"_s;
    s.tag = 7104;
    s.categories = {DJLB::PurchaseReceipt, DJLB::PurchaseReturn};
    // Has to be one of the categories listed above; its lines are the ones that lower the totals.
    s.returnCategory = DJLB::PurchaseReturn;
    s.partnerKind = 2;
    s.group = ui::SummaryGroup::GoodsUnit;
    s.detailClass = u"TfrmJHDMX"_s;
    s.partnerCode = u"供应商编号"_s;
    s.partnerName = u"供应商名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmHPJHDHZ::TfrmHPJHDHZ(QWidget *owner) : ReportWindow(HPJHDHZKind(), owner)
{
    ui::TrackReference(this, frmHPJHDHZ);
}

}  // namespace kalmor
