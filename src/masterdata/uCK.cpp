#include "masterdata/uCK.h"

#include "masterdata/SimpleTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmCK *frmCK = nullptr;

const ui::MasterTable &CKTable()
{
    static const ui::MasterTable t = [] {
        ui::MasterTable t = SimpleTable(MasterKind::CK, u"仓库"_s, u"选择仓库"_s, u"查询(&F)"_s);
        t.createDialog = [](QWidget *parent) { return new TfrmCKZJ(parent); };
        return t;
    }();
    return t;
}

TfrmCK::TfrmCK(QWidget *parent) : TfrmMasterList(CKTable(), parent)
{
    ui::TrackReference(this, frmCK);
}

TfrmCKZJ::TfrmCKZJ(QWidget *parent) : TfrmMasterZJ(CKTable(), parent) {}

TfrmCKXZ::TfrmCKXZ(QWidget *parent) : TfrmMasterXZ(CKTable(), parent) {}

}  // namespace kalmor
