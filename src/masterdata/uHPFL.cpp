/*
 * Supplies the goods category tree window and its picker from the one description in HPFLTree.
 */
#include "masterdata/uHPFL.h"

#include "masterdata/SharedLists.h"
#include "ui/MasterTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmHPFL *frmHPFL = nullptr;

const ui::TreeTable &HPFLTree()
{
    using namespace ui;
    static const TreeTable t = [] {
        TreeTable t;
        t.kind = TreeKind::HPFL;
        t.caption = u"货品分类"_s;
        t.codeLabel = u"分类编码"_s;
        t.nameLabel = u"分类名称"_s;
        t.treeColumns = {TextColumn(u"FLMC"_s, u"分类名称"_s, 200)};
        t.pickerSearchCaption = u"查询(&Q)"_s;
        t.afterPickerAdd = [] {
            // Two places hold the categories and both need refreshing: this shared list behind the
            // lookup boxes and columns, and the tree of an open goods list, which is described by
            // a query of its own.
            ReopenSharedList(u"HPFL"_s);
            ExpandListTree(u"TfrmHP"_s);
        };
        return t;
    }();
    return t;
}

TfrmHPFL::TfrmHPFL(QWidget *parent) : TfrmTreeList(HPFLTree(), parent)
{
    ui::TrackReference(this, frmHPFL);
}

TfrmHPFLXZ::TfrmHPFLXZ(QWidget *parent) : TfrmTreeXZ(HPFLTree(), parent) {}

}  // namespace kalmor
