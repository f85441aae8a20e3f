/*
 * Sets up the query over general expense documents with the same IncomeDocListKind as the income
 * query, given another document type and number.
 */
#include "accounts/uYBFYDCX.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmYBFYDCX *frmYBFYDCX = nullptr;

ui::ReportKind YBFYDCXKind()
{
    return IncomeDocListKind(u"frmYBFYDCX"_s, u"一般费用单查询"_s, 4204, DJLB::GeneralExpense);
}

TfrmYBFYDCX::TfrmYBFYDCX(QWidget *owner) : ReportWindow(YBFYDCXKind(), owner)
{
    ui::TrackReference(this, frmYBFYDCX);
}

}  // namespace kalmor
