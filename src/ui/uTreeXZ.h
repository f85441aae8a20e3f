#pragma once
#include "ui/TreeTable.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class TreeView;

// The picker of a category tree: the name box (dtFLMC) and search button (btnCX), the tree,
// "新增同级" (btnADD), "新增下级" (btnSUB), "选中" (btnXZ), "退出" (btnTC).
//
// The opener's side:
//   TfrmHPFLXZ picker(this);
//   picker.b_Ret = false;
//   picker.btnADD->setVisible(false); picker.btnSUB->setVisible(false);  // filter boxes
//   picker.btnCX->click();
//   picker.Locate(currentFLID);
//   ExecModal(&picker);
//   if (picker.b_Ret) use picker.i_FLID;
//
// "选中" and a double-click return the focused node (i_ID). The add buttons need the add right
// of the tree's tag; "新增同级" is also off on the root row. After a node was added the tree's
// afterPickerAdd runs and the picker reloads with the new node focused.
// Families name the result with a reference: `qint64 &i_FLID = i_ID;` (regions: i_DQID).
class TfrmTreeXZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTreeXZ(const TreeTable &table, QWidget *parent = nullptr);

    bool b_Ret = false;
    qint64 i_ID = 0;
    int i_DWLB = 0;  // partner kind of the partner-category pickers
    const TreeTable &table() const { return m_table; }

    bool Locate(qint64 id);

    QLineEdit *dtFLMC;
    TreeView *cxDBTreeList1;
    QPushButton *btnCX, *btnXZ, *btnTC, *btnADD, *btnSUB;

    void btnCXClick();
    void btnXZClick();
    void btnADDClick();
    void btnSUBClick();
    void updateButtons();

private:
    void load(qint64 locateId);
    void addNode(bool child);

    TreeTable m_table;
};

}  // namespace kalmor::ui
