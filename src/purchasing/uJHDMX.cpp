/*
 * Builds one line report over purchase receipts and their returns.
 */
#include "purchasing/uJHDMX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJHDMX *frmJHDMX = nullptr;

ui::ReportKind JHDMXKind()
{
    // PurchaseReturn is given twice: in the list so that its lines are included, then as the
    // category shown negative.
    return ui::TradeLineKind(u"frmJHDMX"_s, u"进货明细表"_s, 7106, {DJLB::PurchaseReceipt, DJLB::PurchaseReturn},
                             DJLB::PurchaseReturn, 2, {u"供应商编号"_s, u"供应商名称"_s, u"收货数量"_s});
}

TfrmJHDMX::TfrmJHDMX(QWidget *owner, const ui::ReportArgs &args) : ReportWindow(JHDMXKind(), owner, args)
{
    ui::TrackReference(this, frmJHDMX);
}

}  // namespace kalmor
