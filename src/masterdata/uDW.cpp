/*
 * Supplies the unit windows, which share the single description built by DWTable.
 */
#include "masterdata/uDW.h"

#include "masterdata/SimpleTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDW *frmDW = nullptr;

const ui::MasterTable &DWTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every window constructed from it.
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SimpleTable(MasterKind::DW, u"单位"_s, u"单位"_s, u"查询(&Q)"_s);
        t.createDialog = [](QWidget *parent) { return new TfrmDWZJ(parent); };
        return t;
    }();
    return t;
}

TfrmDW::TfrmDW(QWidget *parent) : TfrmMasterList(DWTable(), parent)
{
    ui::TrackReference(this, frmDW);
}

TfrmDWZJ::TfrmDWZJ(QWidget *parent) : TfrmMasterZJ(DWTable(), parent) {}

TfrmDWXZ::TfrmDWXZ(QWidget *parent) : TfrmMasterXZ(DWTable(), parent) {}

}  // namespace kalmor
