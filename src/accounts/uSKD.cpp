/*
 * Builds the receipt's settings on top of the common settlement ones and opens the shared document
 * window with them.
 */
#include "accounts/uSKD.h"

#include "accounts/SettlementPicker.h"
#include "core/db/DocTypes.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmSKD *frmSKD = nullptr;

ui::DocKind SKDKind()
{
    // The common settings come first; the assignments below replace them, so they have to stay
    // after this line.
    ui::DocKind k = SettlementDocKind();
    k.formName = u"frmSKD"_s;
    k.caption = u"收款单"_s;
    k.tag = 4102;
    k.djlb = DJLB::Receipt;
    k.partnerKind = 1;
    k.missingPartner = u"客户名称不能为空值"_s;
    // Has to be one of the yyChoices below, so change the two together.
    k.newYY = u"应收"_s;
    k.labels = {u"客        户"_s, QString(), QString(), u"应收款余额："_s, QString()};
    k.extraSubjects = {3};  // the advance received beside the money accounts
    k.yyChoices = {u"应收"_s, u"预收"_s};
    return k;
}

TfrmSKD::TfrmSKD(QWidget *owner, const QString &sDJBH) : DocumentWindow(SKDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmSKD);
}

}  // namespace kalmor
