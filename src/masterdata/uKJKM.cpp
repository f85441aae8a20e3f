/*
 * Describes the accounting subject tree and opens its window on that description.
 */
#include "masterdata/uKJKM.h"

#include "ui/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace kalmor {

TfrmKJKM *frmKJKM = nullptr;

const ui::TreeTable &KJKMTree()
{
    using namespace ui;
    // The static is filled on the first call and later calls return the same object, so a change
    // to the table here reaches each user of KJKMTree().
    static const TreeTable t = [] {
        TreeTable t;
        t.kind = TreeKind::KJKM;
        t.caption = u"会计科目"_s;
        t.codeLabel = u"科目编号"_s;
        t.nameLabel = u"科目名称"_s;
        t.treeColumns = {TextColumn(u"KMBH"_s, u"科目编号"_s, 100), TextColumn(u"KMMC"_s, u"科目名称"_s, 200),
                         TextColumn(u"ZJM"_s, u"助记码"_s, 100)};
        t.expand = false;
        t.searchStrip = false;
        return t;
    }();
    return t;
}

TfrmKJKM::TfrmKJKM(QWidget *parent) : TfrmTreeList(KJKMTree(), parent)
{
    ui::TrackReference(this, frmKJKM);
}

}  // namespace kalmor
