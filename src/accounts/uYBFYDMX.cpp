/*
 * Sets up the detail report of general expenses; the arguments given on opening go on to
 * ReportWindow as they are.
 */
#include "accounts/uYBFYDMX.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmYBFYDMX *frmYBFYDMX = nullptr;

ui::ReportKind YBFYDMXKind()
{
    // The 3 matches subjectLB in YBFYDKind.
    return IncomeDetailKind(u"frmYBFYDMX"_s, u"一般费用明细表"_s, 7412, DJLB::GeneralExpense, 3);
}

TfrmYBFYDMX::TfrmYBFYDMX(QWidget *owner, const ui::ReportArgs &args) : ReportWindow(YBFYDMXKind(), owner, args)
{
    ui::TrackReference(this, frmYBFYDMX);
}

}  // namespace kalmor
