/*
 * Builds the report of purchase order lines, for a document category that the opener may choose.
 */
#include "purchasing/uJDDMX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJDDMX *frmJDDMX = nullptr;

ui::ReportKind JDDMXKind(int djlb)
{
    return ui::TradeLineKind(u"frmJDDMX"_s, u"进货订单明细表"_s, 7103, {djlb}, 0, 2,
                             {u"供应商编号"_s, u"供应商名称"_s, u"收货数量"_s});
}

// An iDJLB of 0 falls back to PurchaseOrder; another value goes into the kind unchanged.
TfrmJDDMX::TfrmJDDMX(QWidget *owner, const ui::ReportArgs &args)
    : ReportWindow(JDDMXKind(args.iDJLB ? args.iDJLB : int(DJLB::PurchaseOrder)), owner, args)
{
    ui::TrackReference(this, frmJDDMX);
}

}  // namespace kalmor
