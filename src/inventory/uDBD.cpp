/*
 * Builds the transfer document's description on the shared stock kind, adding a second warehouse
 * and captions that tell issuing from receiving in header and lines, for the common document
 * window.
 */
#include "inventory/uDBD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDBD *frmDBD = nullptr;

ui::DocKind DBDKind()
{
    ui::DocKind k = StockDocKind(u"frmDBD"_s, u"调拨单"_s, 3103, DJLB::Transfer);
    k.labels.warehouse = u"发货仓库"_s;
    k.warehouse2Label = u"收货仓库"_s;
    k.lineCaptions = {{u"CKID"_s, u"发货仓库"_s}, {u"CKID2"_s, u"收货仓库"_s}};
    return k;
}

TfrmDBD::TfrmDBD(QWidget *owner, const QString &sDJBH) : DocumentWindow(DBDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmDBD);
}

}  // namespace kalmor
