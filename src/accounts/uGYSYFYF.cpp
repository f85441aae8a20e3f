/*
 * Opens the balance query for partner kind 2 and hands the window's global pointer to
 * TrackReference.
 */
#include "accounts/uGYSYFYF.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmGYSYFYF *frmGYSYFYF = nullptr;

ui::ReportKind GYSYFYFKind()
{
    return BalanceQueryKind(2);
}

TfrmGYSYFYF::TfrmGYSYFYF(QWidget *owner) : ReportWindow(GYSYFYFKind(), owner)
{
    ui::TrackReference(this, frmGYSYFYF);
}

}  // namespace kalmor
