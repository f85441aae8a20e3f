/*
 * Builds the loss document's description on the shared stock kind, changing only the warehouse
 * label and the price caption, and gives it to the common document window.
 */
#include "inventory/uBSD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmBSD *frmBSD = nullptr;

ui::DocKind BSDKind()
{
    ui::DocKind k = StockDocKind(u"frmBSD"_s, u"报损单"_s, 3106, DJLB::Loss);
    k.labels.warehouse = u"仓        库"_s;
    k.lineCaptions = {{u"DJ"_s, u"单位成本"_s}};
    return k;
}

TfrmBSD::TfrmBSD(QWidget *owner, const QString &sDJBH) : DocumentWindow(BSDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmBSD);
}

}  // namespace kalmor
