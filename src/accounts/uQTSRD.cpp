/*
 * Describes the other income document as a DocKind and opens the shared document window on it. The
 * expense document starts from the same description, so a setting changed here reaches YBFYDKind
 * too, unless it is replaced there.
 */
#include "accounts/uQTSRD.h"

#include "core/db/DocTypes.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTSRD *frmQTSRD = nullptr;

ui::DocKind QTSRDKind()
{
    ui::DocKind k;
    k.formName = u"frmQTSRD"_s;
    k.caption = u"其他收入单"_s;
    k.tag = 4103;
    k.djlb = DJLB::OtherIncome;
    k.partnerKind = 0;  // customers and suppliers alike
    k.missingPartner = u"供往来单位不能为空值"_s;
    k.newKMID = 0;
    k.labels = {u"付款单位"_s, QString(), QString(), u"应收应付款余额："_s, QString()};
    k.lineGrid = ui::DocLineKind::Subjects;
    k.subjectPick = 1701;  // income types
    // Goes with subjectPick: the expense document replaces both together, with 1801 and 3.
    k.subjectLB = 2;
    k.hiddenButtons = {u"btnXD"_s, u"btnSD"_s, u"btnPrint"_s, u"btnConfig"_s};
    return k;
}

TfrmQTSRD::TfrmQTSRD(QWidget *owner, const QString &sDJBH) : DocumentWindow(QTSRDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmQTSRD);
}

}  // namespace kalmor
