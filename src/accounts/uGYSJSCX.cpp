/*
 * Opens the settlement query for partner kind 2 and hands the window's global pointer to
 * TrackReference.
 */
#include "accounts/uGYSJSCX.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmGYSJSCX *frmGYSJSCX = nullptr;

ui::ReportKind GYSJSCXKind()
{
    return SettlementQueryKind(2);
}

TfrmGYSJSCX::TfrmGYSJSCX(QWidget *owner) : ReportWindow(GYSJSCXKind(), owner)
{
    ui::TrackReference(this, frmGYSJSCX);
}

}  // namespace kalmor
