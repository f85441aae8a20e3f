/*
 * Builds the customer list window on PartnerTable(1) and ties frmKH to it.
 */
#include "masterdata/uKH.h"

#include "ui/WindowRegistry.h"

namespace kalmor {

TfrmKH *frmKH = nullptr;

TfrmKH::TfrmKH(QWidget *parent) : TfrmMasterList(PartnerTable(1), parent)
{
    ui::TrackReference(this, frmKH);
}

}  // namespace kalmor
