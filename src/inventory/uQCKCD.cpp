/*
 * Sets up the opening stock window: QCKCDKind adjusts the common stock document settings and the
 * constructor hands them to DocumentWindow.
 */
#include "inventory/uQCKCD.h"

#include "core/db/DocTypes.h"
#include "inventory/StockDocKind.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmQCKCD *frmQCKCD = nullptr;

ui::DocKind QCKCDKind()
{
    ui::DocKind k = StockDocKind(u"frmQCKCD"_s, u"期初库存单"_s, 5101, DJLB::OpeningStock);
    // Kind 2 means suppliers, which the label below has to match.
    k.partnerKind = 2;
    k.labels.partner = u"供  应  商"_s;
    k.focusOnAdd = u"cbbDWID"_s;
    return k;
}

TfrmQCKCD::TfrmQCKCD(QWidget *owner, const QString &sDJBH) : DocumentWindow(QCKCDKind(), owner, sDJBH)
{
    ui::TrackReference(this, frmQCKCD);
}

}  // namespace kalmor
