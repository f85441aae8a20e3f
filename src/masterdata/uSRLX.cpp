/*
 * Sets up the income type table from the shared subject table and builds the list and its dialog
 * on it.
 */
#include "masterdata/uSRLX.h"

#include "masterdata/Subjects.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmSRLX *frmSRLX = nullptr;

const ui::MasterTable &SRLXTable()
{
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SubjectTable(MasterKind::SRLX, u"SRLX"_s, u"收入类型"_s, u"收款类型"_s);
        // Only stored here; TfrmSKLXZJ calls SRLXTable(), which must have finished initialising
        // before a dialog is made.
        t.createDialog = [](QWidget *parent) { return new TfrmSKLXZJ(parent); };
        return t;
    }();
    return t;
}

TfrmSRLX::TfrmSRLX(QWidget *parent) : TfrmMasterList(SRLXTable(), parent)
{
    ui::TrackReference(this, frmSRLX);
}

TfrmSKLXZJ::TfrmSKLXZJ(QWidget *parent) : TfrmMasterZJ(SRLXTable(), parent) {}

}  // namespace kalmor
