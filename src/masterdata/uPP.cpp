/*
 * Sets up the brand table once and builds the brand list, dialog and picker on it.
 */
#include "masterdata/uPP.h"

#include "masterdata/SimpleTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmPP *frmPP = nullptr;

const ui::MasterTable &PPTable()
{
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SimpleTable(MasterKind::PP, u"品牌"_s, u"品牌"_s, u"查询(&Q)"_s);
        // The dialog is made on demand: TfrmPPZJ's constructor calls PPTable() itself, so creating
        // one here would re-enter the initialisation of this static.
        t.createDialog = [](QWidget *parent) { return new TfrmPPZJ(parent); };
        return t;
    }();
    return t;
}

TfrmPP::TfrmPP(QWidget *parent) : TfrmMasterList(PPTable(), parent)
{
    ui::TrackReference(this, frmPP);
}

TfrmPPZJ::TfrmPPZJ(QWidget *parent) : TfrmMasterZJ(PPTable(), parent) {}

TfrmPPXZ::TfrmPPXZ(QWidget *parent) : TfrmMasterXZ(PPTable(), parent) {}

}  // namespace kalmor
