#pragma once
#include "ui/TreeTable.h"
#include "ui/uMasterZJ.h"

namespace kalmor::ui {

// The add/edit dialog of a category tree: code (dbdtFLBH or dbdtKMBH), name, "助  记  码"
// (dbdtZJM), "备        注" (dbdtBZ), "确定" and "退出". It works as every master dialog
// (TfrmMasterZJ: refusals with the focus on the field, continuous entry, the mnemonic made when
// the name is left); a new node goes under the parent given to BeginInsertUnder, and so does
// every further node of continuous entry.
class TfrmTreeZJ : public TfrmMasterZJ {
    Q_OBJECT
public:
    explicit TfrmTreeZJ(const TreeTable &table, QWidget *parent = nullptr);

    int i_DWLB = 0;  // partner kind of the partner-category dialogs

    void BeginInsertUnder(qint64 parentId);
    qint64 parentId() const { return m_parent; }
    const TreeTable &treeTable() const { return m_tree; }

protected:
    RecordResult saveRow(qint64 id, const QVariantMap &values) override;

private:
    TreeTable m_tree;
    qint64 m_parent = 0;
};

}  // namespace kalmor::ui
