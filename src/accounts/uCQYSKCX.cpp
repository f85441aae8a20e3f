/*
 * Opens the overdue query for partner kind 1 and hands the window's global pointer to
 * TrackReference.
 */
#include "accounts/uCQYSKCX.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmCQYSKCX *frmCQYSKCX = nullptr;

ui::ReportKind CQYSKCXKind()
{
    return OverdueQueryKind(1);
}

TfrmCQYSKCX::TfrmCQYSKCX(QWidget *owner) : ReportWindow(CQYSKCXKind(), owner)
{
    ui::TrackReference(this, frmCQYSKCX);
}

}  // namespace kalmor
