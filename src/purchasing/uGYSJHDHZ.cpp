/*
 * Fills in a trade summary of receipts and returns grouped by supplier and turns it into the
 * report window's kind.
 */
#include "purchasing/uGYSJHDHZ.h"

#include "core/db/DocTypes.h"
#include "ui/TradeSummary.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmGYSJHDHZ *frmGYSJHDHZ = nullptr;

ui::ReportKind GYSJHDHZKind()
{
    ui::TradeSummary s;
    s.formName = u"frmGYSJHDHZ"_s;
    s.caption = u"供应商进货汇总表"_s;
    s.tag = 7105;
    s.categories = {DJLB::PurchaseReceipt, DJLB::PurchaseReturn};
    // Marks which of the two categories counts negative: 10 received and 3 returned add up to 7.
    s.returnCategory = DJLB::PurchaseReturn;
    s.partnerKind = 2;
    s.group = ui::SummaryGroup::Partner;
    s.detailClass = u"TfrmJHDMX"_s;
    s.partnerCode = u"供应商编号"_s;
    s.partnerName = u"供应商名称"_s;
    return ui::TradeSummaryKind(s);
}

TfrmGYSJHDHZ::TfrmGYSJHDHZ(QWidget *owner) : ReportWindow(GYSJHDHZKind(), owner)
{
    ui::TrackReference(this, frmGYSJHDHZ);
}

}  // namespace kalmor
