/*
 * Supplies the supplier category tree window and its picker from the one description in GYSFLTree.
 */
#include "masterdata/uGYSFL.h"

#include "masterdata/SharedLists.h"
#include "ui/MasterTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmGYSFL *frmGYSFL = nullptr;

const ui::TreeTable &GYSFLTree()
{
    using namespace ui;
    static const TreeTable t = [] {
        TreeTable t;
        t.kind = TreeKind::GYSFL;
        t.caption = u"供应商分类"_s;
        t.codeLabel = u"分类编码"_s;
        t.nameLabel = u"分类名称"_s;
        t.treeColumns = {TextColumn(u"FLMC"_s, u"分类名称"_s, 200)};
        t.pickerSearchCaption = u"查询(&F)"_s;
        t.afterPickerAdd = [] {
            // The shared list holds one partner kind at a time, so this load replaces whatever
            // kind was there with the suppliers' categories.
            ReopenPartnerCategories(2);
            // An open supplier list has a category tree of its own to reload.
            ExpandListTree(u"TfrmGYS"_s);
        };
        return t;
    }();
    return t;
}

TfrmGYSFL::TfrmGYSFL(QWidget *parent) : TfrmTreeList(GYSFLTree(), parent)
{
    ui::TrackReference(this, frmGYSFL);
}

TfrmGYSFLXZ::TfrmGYSFLXZ(QWidget *parent) : TfrmTreeXZ(GYSFLTree(), parent) {}

}  // namespace kalmor
