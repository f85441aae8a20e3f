#pragma once
#include "core/masters/CategoryTree.h"
#include "ui/GridColumn.h"

#include <QList>
#include <functional>

class QWidget;

namespace kalmor::ui {

// The description of one category tree for the tree list window (TfrmTreeList), its add/edit
// dialog (TfrmTreeZJ) and its picker (TfrmTreeXZ). The rules (codes, root row, parents,
// uniqueness, in-use tests, deletes, moves) are core's, chosen by `kind`.
struct TreeTable {
    TreeKind kind = TreeKind::HPFL;
    QString caption;        // tree list window
    QString dialogCaption;  // add/edit dialog (the caption when empty)
    QString pickerCaption;  // tree picker (the caption when empty)
    QString codeLabel;      // dialog labels: "分类编码", "分类名称" ("地区编码", "科目编号", ...)
    QString nameLabel;
    QList<GridColumn> treeColumns;  // shown in the tree, no headers
    bool expand = true;             // expand every node after loading
    bool searchStrip = true;        // the list window's search strip ("分类编号", "分类名称", "助记码")
    QString searchCaption = QStringLiteral("查询(&Q)");
    QString pickerSearchCaption = QStringLiteral("查询(&Q)");
    // After the picker added a node: reopen the shared list of the tree, expand the tree of the
    // list window that shows it (goods, suppliers, customers).
    std::function<void()> afterPickerAdd;

    const TreeKindInfo &info() const { return TreeInfo(kind); }
    QString dialogTitle() const { return dialogCaption.isEmpty() ? caption : dialogCaption; }
    QString pickerTitle() const { return pickerCaption.isEmpty() ? caption : pickerCaption; }
};

// Adds a node under `parentId` through the tree's dialog (continuous entry: every further node
// under the same parent). Returns the ID of the last node saved, 0 when none was.
qint64 AddTreeNode(QWidget *parent, const TreeTable &table, qint64 parentId);
// Edits a node; true when it was saved.
bool EditTreeNode(QWidget *parent, const TreeTable &table, qint64 id, const QVariantMap &row);

}  // namespace kalmor::ui
