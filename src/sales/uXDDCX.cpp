/*
 * Builds the sales order list; XDDCXKind sets what is listed and ReportWindow, its base, does the
 * rest of the work.
 */
#include "sales/uXDDCX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmXDDCX *frmXDDCX = nullptr;

ui::ReportKind XDDCXKind()
{
    return ui::DocumentListKind(u"frmXDDCX"_s, u"销售订单查询"_s, 2201, DJLB::SalesOrder, 1);
}

TfrmXDDCX::TfrmXDDCX(QWidget *owner) : ReportWindow(XDDCXKind(), owner)
{
    ui::TrackReference(this, frmXDDCX);
}

}  // namespace kalmor
