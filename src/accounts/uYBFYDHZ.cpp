/*
 * Sets up the summary of general expenses through IncomeSummaryKind, which serves the income
 * summary as well.
 */
#include "accounts/uYBFYDHZ.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmYBFYDHZ *frmYBFYDHZ = nullptr;

ui::ReportKind YBFYDHZKind()
{
    // The last text has to keep matching the class name of the detail window.
    return IncomeSummaryKind(u"frmYBFYDHZ"_s, u"一般费用汇总表"_s, 7411, DJLB::GeneralExpense, u"TfrmYBFYDMX"_s);
}

TfrmYBFYDHZ::TfrmYBFYDHZ(QWidget *owner) : ReportWindow(YBFYDHZKind(), owner)
{
    ui::TrackReference(this, frmYBFYDHZ);
}

}  // namespace kalmor
