/*
 * Supplies the department windows: BMTable describes them once, and the list, dialog and picker
 * all hand that description to their base classes.
 */
#include "masterdata/uBM.h"

#include "masterdata/SimpleTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmBM *frmBM = nullptr;

const ui::MasterTable &BMTable()
{
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SimpleTable(MasterKind::BM, u"部门"_s, u"选择部门"_s, u"查询(&F)"_s);
        // Must not run during initialisation: the dialog's constructor calls BMTable() again.
        t.createDialog = [](QWidget *parent) { return new TfrmBMZJ(parent); };
        return t;
    }();
    return t;
}

TfrmBM::TfrmBM(QWidget *parent) : TfrmMasterList(BMTable(), parent)
{
    ui::TrackReference(this, frmBM);
}

TfrmBMZJ::TfrmBMZJ(QWidget *parent) : TfrmMasterZJ(BMTable(), parent) {}

TfrmBMXZ::TfrmBMXZ(QWidget *parent) : TfrmMasterXZ(BMTable(), parent) {}

}  // namespace kalmor
