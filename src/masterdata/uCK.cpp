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
        // The warehouses' list names its mnemonic column so; the search box and the picker keep
        // "助记码".
        for (ui::GridColumn &c : t.listColumns)
            if (c.field == u"ZJM"_s)
                c.caption = u"拼音简码"_s;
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
