/*
 * Supplies the expense type list and its dialog from one description, which SubjectTable builds
 * and FYLXTable completes with createDialog.
 */
#include "masterdata/uFYLX.h"

#include "masterdata/Subjects.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmFYLX *frmFYLX = nullptr;

const ui::MasterTable &FYLXTable()
{
    static const ui::MasterTable t = [] {
        // The second argument names the windows; the last two caption the list and the dialog.
        ui::MasterTable t = SubjectTable(MasterKind::FYLX, u"FYLX"_s, u"费用类型"_s, u"费用类型"_s);
        t.createDialog = [](QWidget *parent) { return new TfrmFYLXZJ(parent); };
        return t;
    }();
    return t;
}

TfrmFYLX::TfrmFYLX(QWidget *parent) : TfrmMasterList(FYLXTable(), parent)
{
    ui::TrackReference(this, frmFYLX);
}

TfrmFYLXZJ::TfrmFYLXZJ(QWidget *parent) : TfrmMasterZJ(FYLXTable(), parent) {}

}  // namespace kalmor
