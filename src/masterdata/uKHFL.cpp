/*
 * Describes the customer category tree in one table, built on the first call of KHFLTree(), and
 * gives it to both the tree window and the picker.
 */
#include "masterdata/uKHFL.h"

#include "masterdata/SharedLists.h"
#include "ui/MasterTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKHFL *frmKHFL = nullptr;

const ui::TreeTable &KHFLTree()
{
    using namespace ui;
    static const TreeTable t = [] {
        TreeTable t;
        t.kind = TreeKind::KHFL;
        t.caption = u"客户分类"_s;
        t.codeLabel = u"分类编码"_s;
        t.nameLabel = u"分类名称"_s;
        t.treeColumns = {TextColumn(u"FLMC"_s, u"分类名称"_s, 200)};
        t.pickerSearchCaption = u"查询(&Q)"_s;
        // A category added from the picker also concerns the customer list, so the kind 1
        // categories are reopened and the TfrmKH tree expanded.
        t.afterPickerAdd = [] {
            ReopenPartnerCategories(1);
            ExpandListTree(u"TfrmKH"_s);
        };
        return t;
    }();
    return t;
}

TfrmKHFL::TfrmKHFL(QWidget *parent) : TfrmTreeList(KHFLTree(), parent)
{
    ui::TrackReference(this, frmKHFL);
}

TfrmKHFLXZ::TfrmKHFLXZ(QWidget *parent) : TfrmTreeXZ(KHFLTree(), parent) {}

}  // namespace kalmor
