/*
 * Sets up the detail report of other income; the arguments the window is opened with pass
 * unchanged to ReportWindow.
 */
#include "accounts/uQTSRDMX.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTSRDMX *frmQTSRDMX = nullptr;

ui::ReportKind QTSRDMXKind()
{
    // The 2 matches subjectLB in QTSRDKind.
    return IncomeDetailKind(u"frmQTSRDMX"_s, u"其他收入明细表"_s, 7410, DJLB::OtherIncome, 2);
}

TfrmQTSRDMX::TfrmQTSRDMX(QWidget *owner, const ui::ReportArgs &args) : ReportWindow(QTSRDMXKind(), owner, args)
{
    ui::TrackReference(this, frmQTSRDMX);
}

}  // namespace kalmor
