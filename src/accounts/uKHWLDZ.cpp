#include "accounts/uKHWLDZ.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmKHWLDZ *frmKHWLDZ = nullptr;

ui::ReportKind KHWLDZKind()
{
    return PartnerStatementKind(1);
}

TfrmKHWLDZ::TfrmKHWLDZ(QWidget *owner) : ReportWindow(KHWLDZKind(), owner)
{
    ui::TrackReference(this, frmKHWLDZ);
}

}  // namespace kalmor
