/*
 * Builds the customers' balance report from BalanceQueryKind, called with 1, and shows it in a
 * shared report window.
 */
#include "accounts/uKHYSYS.h"

#include "accounts/PartnerQueries.h"

namespace kalmor {

TfrmKHYSYS *frmKHYSYS = nullptr;

ui::ReportKind KHYSYSKind()
{
    return BalanceQueryKind(1);
}

TfrmKHYSYS::TfrmKHYSYS(QWidget *owner) : ReportWindow(KHYSYSKind(), owner)
{
    ui::TrackReference(this, frmKHYSYS);
}

}  // namespace kalmor
