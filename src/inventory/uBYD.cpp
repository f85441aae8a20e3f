/*
 * Builds the surplus document's description from the shared stock kind without any change of its
 * own and gives it to the common document window.
 */
#include "inventory/uBYD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmBYD *frmBYD = nullptr;

ui::DocKind BYDKind()
{
    ui::DocKind k = StockDocKind(u"frmBYD"_s, u"报溢单"_s, 3107, DJLB::Surplus);
    return k;
}

TfrmBYD::TfrmBYD(QWidget *owner, const QString &sDJBH) : DocumentWindow(BYDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmBYD);
}

}  // namespace kalmor
