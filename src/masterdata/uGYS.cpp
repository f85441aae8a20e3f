/*
 * Opens the supplier list on the description PartnerTable returns for kind 2.
 */
#include "masterdata/uGYS.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

TfrmGYS *frmGYS = nullptr;

TfrmGYS::TfrmGYS(QWidget *parent) : TfrmMasterList(PartnerTable(2), parent)
{
    ui::TrackReference(this, frmGYS);
}

}  // namespace kalmor
