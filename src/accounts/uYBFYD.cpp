/*
 * Makes the general expense document out of the other income one by replacing its names, numbers,
 * document type and subject settings.
 */
#include "accounts/uYBFYD.h"

#include "accounts/uQTSRD.h"
#include "core/db/DocTypes.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmYBFYD *frmYBFYD = nullptr;

ui::DocKind YBFYDKind()
{
    // Labels, hidden buttons and the message for a missing partner stay as set there.
    ui::DocKind k = QTSRDKind();
    k.formName = u"frmYBFYD"_s;
    k.caption = u"一般费用单"_s;
    k.tag = 4104;
    k.djlb = DJLB::GeneralExpense;
    k.subjectPick = 1801;  // expense types
    k.subjectLB = 3;
    return k;
}

TfrmYBFYD::TfrmYBFYD(QWidget *owner, const QString &sDJBH) : DocumentWindow(YBFYDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmYBFYD);
}

}  // namespace kalmor
