/*
 * Binds the shared exchange window to the ZY entity, names it and hands frmZYDR to TrackReference.
 */
#include "dataimport/uZYDR.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmZYDR *frmZYDR = nullptr;

TfrmZYDR::TfrmZYDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::ZY, parent)
{
    setObjectName(u"frmZYDR"_s);
    ui::TrackReference(this, frmZYDR);
}

}  // namespace kalmor
