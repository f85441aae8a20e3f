/*
 * Builds the report of sales order lines, the detail window of both order summaries.
 */
#include "sales/uXDDMX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXDDMX *frmXDDMX = nullptr;

ui::ReportKind XDDMXKind(int djlb)
{
    return ui::TradeLineKind(u"frmXDDMX"_s, u"销售订单明细表"_s, 7203, {djlb}, 0, 1,
                             {u"客户编号"_s, u"客户名称"_s, u"发货数量"_s});
}

// The category is settled before the base is built: 0 becomes SalesOrder, other values pass
// through.
TfrmXDDMX::TfrmXDDMX(QWidget *owner, const ui::ReportArgs &args)
    : ReportWindow(XDDMXKind(args.iDJLB ? args.iDJLB : int(DJLB::SalesOrder)), owner, args)
{
    ui::TrackReference(this, frmXDDMX);
}

}  // namespace kalmor
