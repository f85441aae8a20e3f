/*
 * Describes the payment window by adding the supplier side's labels, category and choices to the
 * settings shared with receipts.
 */
#include "accounts/uFKD.h"

#include "accounts/SettlementPicker.h"
#include "core/db/DocTypes.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmFKD *frmFKD = nullptr;

ui::DocKind FKDKind()
{
    // Has to come first, since it assigns the whole description and would wipe out anything set
    // before it.
    ui::DocKind k = SettlementDocKind();
    k.formName = u"frmFKD"_s;
    k.caption = u"付款单"_s;
    k.tag = 4101;
    k.djlb = DJLB::Payment;
    k.partnerKind = 2;
    k.missingPartner = u"供应商不能为空值"_s;
    k.newYY = u"应付"_s;
    k.labels = {u"供  应  商"_s, QString(), QString(), u"应付款余额："_s, QString()};
    k.extraSubjects = {2};  // the advance paid beside the money accounts
    k.zeroSettleRefused = true;
    k.yyChoices = {u"应付"_s, u"预付"_s};
    return k;
}

TfrmFKD::TfrmFKD(QWidget *owner, const QString &sDJBH) : DocumentWindow(FKDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmFKD);
}

}  // namespace kalmor
