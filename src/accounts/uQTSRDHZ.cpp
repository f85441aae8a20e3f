/*
 * Sets up the summary of other income by giving the shared IncomeSummaryKind its names, number and
 * document type.
 */
#include "accounts/uQTSRDHZ.h"

#include "accounts/MoneyReports.h"
#include "core/db/DocTypes.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTSRDHZ *frmQTSRDHZ = nullptr;

ui::ReportKind QTSRDHZKind()
{
    // The detail window is named by text, so renaming that class means changing it here too.
    return IncomeSummaryKind(u"frmQTSRDHZ"_s, u"其他收入汇总表"_s, 7409, DJLB::OtherIncome, u"TfrmQTSRDMX"_s);
}

TfrmQTSRDHZ::TfrmQTSRDHZ(QWidget *owner) : ReportWindow(QTSRDHZKind(), owner)
{
    ui::TrackReference(this, frmQTSRDHZ);
}

}  // namespace kalmor
