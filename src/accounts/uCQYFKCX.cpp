/*
 * Opens the overdue query for partner kind 2 and hands the window's global pointer to
 * TrackReference.
 */
#include "accounts/uCQYFKCX.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmCQYFKCX *frmCQYFKCX = nullptr;

ui::ReportKind CQYFKCXKind()
{
    return OverdueQueryKind(2);
}

TfrmCQYFKCX::TfrmCQYFKCX(QWidget *owner) : ReportWindow(CQYFKCXKind(), owner)
{
    ui::TrackReference(this, frmCQYFKCX);
}

}  // namespace kalmor
