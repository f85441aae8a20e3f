/*
 * Sets up the query over other income documents; the shared IncomeDocListKind gets the names, the
 * number 4203 and the document type to list.
 */
#include "accounts/uQTSRDCX.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTSRDCX *frmQTSRDCX = nullptr;

ui::ReportKind QTSRDCXKind()
{
    return IncomeDocListKind(u"frmQTSRDCX"_s, u"其他收入单查询"_s, 4203, DJLB::OtherIncome);
}

TfrmQTSRDCX::TfrmQTSRDCX(QWidget *owner) : ReportWindow(QTSRDCXKind(), owner)
{
    ui::TrackReference(this, frmQTSRDCX);
}

}  // namespace kalmor
