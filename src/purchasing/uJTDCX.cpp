/*
 * Builds the purchase return list; JTDCXKind picks the category, and frmJTDCX stays null until a
 * window has been constructed.
 */
#include "purchasing/uJTDCX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJTDCX *frmJTDCX = nullptr;

ui::ReportKind JTDCXKind()
{
    return ui::DocumentListKind(u"frmJTDCX"_s, u"进货退货单查询"_s, 1203, DJLB::PurchaseReturn, 2);
}

TfrmJTDCX::TfrmJTDCX(QWidget *owner) : ReportWindow(JTDCXKind(), owner)
{
    ui::TrackReference(this, frmJTDCX);
}

}  // namespace kalmor
