/*
 * Sets up the window for other stock-in documents; beyond its name, tag and type it changes just
 * the partner label and the field focused on adding.
 */
#include "inventory/uQTRKD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQTRKD *frmQTRKD = nullptr;

ui::DocKind QTRKDKind()
{
    ui::DocKind k = StockDocKind(u"frmQTRKD"_s, u"其他入库单"_s, 3101, DJLB::OtherIn);
    k.labels.partner = u"往来单位"_s;
    k.focusOnAdd = u"cbbDWID"_s;
    return k;
}

TfrmQTRKD::TfrmQTRKD(QWidget *owner, const QString &sDJBH) : DocumentWindow(QTRKDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmQTRKD);
}

}  // namespace kalmor
