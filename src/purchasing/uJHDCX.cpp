/*
 * Builds the purchase receipt list from one shared list kind.
 */
#include "purchasing/uJHDCX.h"

#include "core/db/DocTypes.h"
#include "ui/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmJHDCX *frmJHDCX = nullptr;

ui::ReportKind JHDCXKind()
{
    // The last argument is 2 in the purchase lists and 1 in the sales lists.
    return ui::DocumentListKind(u"frmJHDCX"_s, u"进货单查询"_s, 1202, DJLB::PurchaseReceipt, 2);
}

TfrmJHDCX::TfrmJHDCX(QWidget *owner) : ReportWindow(JHDCXKind(), owner)
{
    ui::TrackReference(this, frmJHDCX);
}

}  // namespace kalmor
