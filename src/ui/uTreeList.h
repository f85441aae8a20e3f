#pragma once
#include "ui/MoveButtons.h"
#include "ui/TreeTable.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class TreeView;

// The list window of a category tree (an MDI child, single instance by its class name):
//   toolbar  "首条" "上条" "下条" "尾条" | "同级" "下级" "修改" "删除" | "退出" ("打印" hidden)
//   tree     the nodes by ID and PID, expanded (the subject tree is not)
//   search   "分类编号", "分类名称", "助记码" and the search button (not for subjects)
//
// Buttons: the movement buttons go through the rows in ID order. On the root row (code
// "00000") "同级", "修改" and "删除" stay disabled; otherwise they follow the rights XZ, XG and
// SC of the tree's tag; "下级" follows XZ. With no node at all only "同级" and "下级" may be
// enabled, and only with XZ. A double-click on a node runs "修改" when it is enabled.
// "同级" adds under the focused node's parent (lPID remembers it for a node without one),
// "下级" under the focused node; continuous entry keeps that parent. "删除" refuses a node with
// children, the root and a node in use, then asks "确实删除该数据？". Dragging a node onto
// another moves it there, unless that is one of its own descendants.
class TfrmTreeList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTreeList(const TreeTable &table, QWidget *parent = nullptr);

    int i_Tag = 0;
    qint64 lPID = 0;  // the remembered parent of "同级"
    int i_DWLB = 0;   // partner kind of the partner-category trees
    const TreeTable &table() const { return m_table; }

    // Reloads the nodes the window shows and focuses `locateId` (the first row when 0 or gone).
    void Refresh(qint64 locateId = 0);
    qint64 currentId() const;

    TreeView *cxDBTreeList1;
    MoveButtons moves;
    QPushButton *btnTJ, *btnXJ, *btnEdit, *btnDel, *btnPrint, *btnExit;
    QLineEdit *dtFLBH = nullptr, *dtFLMC = nullptr, *dtZJM = nullptr;  // nullptr without a search strip
    QPushButton *btnCX = nullptr;

    void btnTJClick();
    void btnXJClick();
    void btnEditClick();
    void btnDelClick();
    void btnCXClick();
    // Moves a node under another (the drop of a drag); refusals are shown.
    bool moveNode(qint64 id, qint64 newParentId);

    virtual void updateButtons();

private:
    void load(const QString &code, const QString &name, const QString &zjm, qint64 locateId);
    void addNode(bool child);

    TreeTable m_table;
    QString m_code, m_name, m_zjm;  // the search the tree shows
};

}  // namespace kalmor::ui
