/*
 * Supplies the region tree window and its picker, both driven by the one description in DQTree.
 */
#include "masterdata/uDQ.h"

#include "masterdata/SharedLists.h"
#include "ui/MasterTable.h"
#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmDQ *frmDQ = nullptr;

const ui::TreeTable &DQTree()
{
    using namespace ui;
    static const TreeTable t = [] {
        TreeTable t;
        t.kind = TreeKind::DQ;
        t.caption = u"地区"_s;
        t.codeLabel = u"地区编码"_s;
        t.nameLabel = u"地区名称"_s;
        t.treeColumns = {TextColumn(u"FLBH"_s, u"地区编码"_s, 100), TextColumn(u"FLMC"_s, u"地区名称"_s, 200)};
        t.pickerSearchCaption = u"查询(&F)"_s;
        // Boxes that read the shared list "DQ" would miss the new region until it is reopened.
        // Unlike the goods and supplier category trees, this one has no list window to refresh.
        t.afterPickerAdd = [] {
            ReopenSharedList(u"DQ"_s);
        };
        return t;
    }();
    return t;
}

TfrmDQ::TfrmDQ(QWidget *parent) : TfrmTreeList(DQTree(), parent)
{
    ui::TrackReference(this, frmDQ);
}

TfrmDQXZ::TfrmDQXZ(QWidget *parent) : TfrmTreeXZ(DQTree(), parent) {}

}  // namespace kalmor
