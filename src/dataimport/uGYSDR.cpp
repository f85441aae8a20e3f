/*
 * Binds the shared exchange window to the GYS entity, names it and hands frmGYSDR to
 * TrackReference.
 */
#include "dataimport/uGYSDR.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmGYSDR *frmGYSDR = nullptr;

TfrmGYSDR::TfrmGYSDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::GYS, parent)
{
    setObjectName(u"frmGYSDR"_s);
    ui::TrackReference(this, frmGYSDR);
}

}  // namespace kalmor
