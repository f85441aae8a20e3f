/*
 * Builds the purchase order list: the constructor turns JDDCXKind into a ReportWindow, then gives
 * ui::TrackReference the new window and frmJDDCX.
 */
#include "purchasing/uJDDCX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJDDCX *frmJDDCX = nullptr;

ui::ReportKind JDDCXKind()
{
    return ui::DocumentListKind(u"frmJDDCX"_s, u"进货订单查询"_s, 1201, DJLB::PurchaseOrder, 2);
}

TfrmJDDCX::TfrmJDDCX(QWidget *owner) : ReportWindow(JDDCXKind(), owner)
{
    ui::TrackReference(this, frmJDDCX);
}

}  // namespace kalmor
