/*
 * Opens the partner statement for partner kind 2 and hands the window's global pointer to
 * TrackReference.
 */
#include "accounts/uGYSWLDZ.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmGYSWLDZ *frmGYSWLDZ = nullptr;

ui::ReportKind GYSWLDZKind()
{
    return PartnerStatementKind(2);
}

TfrmGYSWLDZ::TfrmGYSWLDZ(QWidget *owner) : ReportWindow(GYSWLDZKind(), owner)
{
    ui::TrackReference(this, frmGYSWLDZ);
}

}  // namespace kalmor
