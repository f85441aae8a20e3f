/*
 * Binds the shared exchange window to the KH entity, names it and hands frmKHDR to TrackReference.
 */
#include "dataimport/uKHDR.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKHDR *frmKHDR = nullptr;

TfrmKHDR::TfrmKHDR(QWidget *parent) : ExchangeWindow(ExchangeEntity::KH, parent)
{
    setObjectName(u"frmKHDR"_s);
    ui::TrackReference(this, frmKHDR);
}

}  // namespace kalmor
