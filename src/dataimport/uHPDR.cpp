/*
 * Binds the shared exchange window to the HP entity, names it and hands frmHPDR to TrackReference.
 */
#include "dataimport/uHPDR.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPDR *frmHPDR = nullptr;

TfrmHPDR::TfrmHPDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::HP, parent)
{
    setObjectName(u"frmHPDR"_s);
    ui::TrackReference(this, frmHPDR);
}

}  // namespace kalmor
