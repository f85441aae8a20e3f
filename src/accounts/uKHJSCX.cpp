/*
 * Opens the settlement query for partner kind 1 and hands the window's global pointer to
 * TrackReference.
 */
#include "accounts/uKHJSCX.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmKHJSCX *frmKHJSCX = nullptr;

ui::ReportKind KHJSCXKind()
{
    return SettlementQueryKind(1);
}

TfrmKHJSCX::TfrmKHJSCX(QWidget *owner) : ReportWindow(KHJSCXKind(), owner)
{
    ui::TrackReference(this, frmKHJSCX);
}

}  // namespace kalmor
