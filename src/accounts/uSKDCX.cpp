/*
 * Sets up the list of receipts through SettlementDocListKind, with the receipt type and the same 1
 * that SKDKind uses as partner kind.
 */
#include "accounts/uSKDCX.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmSKDCX *frmSKDCX = nullptr;

ui::ReportKind SKDCXKind()
{
    return SettlementDocListKind(u"frmSKDCX"_s, u"收款单查询"_s, 4202, DJLB::Receipt, 1, u"收款日期"_s);
}

TfrmSKDCX::TfrmSKDCX(QWidget *owner) : ReportWindow(SKDCXKind(), owner)
{
    ui::TrackReference(this, frmSKDCX);
}

}  // namespace kalmor
