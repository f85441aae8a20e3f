/*
 * Sets up the money account table from the shared subject table and builds the list and its dialog
 * on it.
 */
#include "masterdata/uYHZH.h"

#include "masterdata/Subjects.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmYHZH *frmYHZH = nullptr;

const ui::MasterTable &YHZHTable()
{
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SubjectTable(MasterKind::YHZH, u"YHZH"_s, u"银行账户"_s, u"银行账户"_s);
        // Only stored here; TfrmYHZHZJ calls YHZHTable(), which must have finished initialising
        // before a dialog is made.
        t.createDialog = [](QWidget *parent) { return new TfrmYHZHZJ(parent); };
        return t;
    }();
    return t;
}

TfrmYHZH::TfrmYHZH(QWidget *parent) : TfrmMasterList(YHZHTable(), parent)
{
    ui::TrackReference(this, frmYHZH);
}

TfrmYHZHZJ::TfrmYHZHZJ(QWidget *parent) : TfrmMasterZJ(YHZHTable(), parent) {}

}  // namespace kalmor
