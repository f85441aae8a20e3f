/*
 * Opens a list of payment documents for partner kind 2, built by the shared SettlementDocListKind
 * with its own date caption.
 */
#include "accounts/uFKDCX.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmFKDCX *frmFKDCX = nullptr;

ui::ReportKind FKDCXKind()
{
    return SettlementDocListKind(u"frmFKDCX"_s, u"付款单查询"_s, 4201, DJLB::Payment, 2, u"付款日期"_s);
}

TfrmFKDCX::TfrmFKDCX(QWidget *owner) : ReportWindow(FKDCXKind(), owner)
{
    ui::TrackReference(this, frmFKDCX);
}

}  // namespace kalmor
