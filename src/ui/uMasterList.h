#pragma once
#include "ui/MasterTable.h"
#include "ui/MoveButtons.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class DataGrid;
class TfrmMasterZJ;
class TreeView;

// The list window of a master table (an MDI child, single instance by its class name):
//   toolbar  "首条" "上条" "下条" "尾条" | "新增" "修改" "删除" | "配置" | "退出" ("打印" hidden)
//   grid     read-only, row numbers, footer count under the code column, saved layout
//   search   code, name and mnemonic boxes and "查询(&Q)" below the grid
//   tree     the table's category tree on the left when the table has one; a click on a node
//            lists the rows of that node and its descendants (tree and search replace each other)
//
// Buttons: without rows only "新增" is enabled, and only with the add right; otherwise the
// movement buttons follow the current row and "新增", "修改", "删除" the rights XZ, XG, SC of
// the table's tag ("修改" and "删除" also stay off on a row the table's rowLocked names).
// A double-click on a row runs "修改" when it is enabled. "删除" asks the table's in-use test,
// then "确实删除该数据？", then deletes the row with its companion rows in one transaction.
//
// A window family derives from this class, passes its table and adds only what differs:
//   class TfrmCK : public TfrmMasterList { public: explicit TfrmCK(QWidget *p = nullptr); };
//   TfrmCK::TfrmCK(QWidget *p) : TfrmMasterList(CKTable(), p) { setObjectName("frmCK"); TrackReference(this, frmCK); }
class TfrmMasterList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMasterList(const MasterTable &table, QWidget *parent = nullptr);

    int i_Tag = 0;
    const MasterTable &table() const { return m_table; }

    // Reloads the rows the window shows now (the last search or tree node) and makes the row
    // `locateId` current (the first row when 0 or gone).
    void Refresh(qint64 locateId = 0);
    // Reloads the category tree and expands it (after a tree picker added a node).
    void ReloadCategoryTree();
    // The current row's values and ID (0 without rows).
    QVariantMap currentRowValues() const;
    qint64 currentId() const;

    DataGrid *cxGrid1DBTableView1;
    TreeView *cxDBTreeList1 = nullptr;  // the category tree, when the table has one
    MoveButtons moves;
    QPushButton *btnAdd, *btnEdit, *btnDel, *btnPrint, *btnPZ, *btnExit;
    QLineEdit *dtCode, *dtName, *dtZJM;  // named "dt" + code field, "dt" + name field, "dtZJM"
    QPushButton *btnCX;

    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnCXClick();
    void categoryClick(qint64 categoryId);

    // The button state rule; derived windows may add to it.
    virtual void updateButtons();

protected:
    // The statement of the search strip.
    virtual BoundSql searchSql() const;
    // Creates the add/edit dialog (the table's createDialog, or a plain TfrmMasterZJ).
    virtual TfrmMasterZJ *createDialog();
    // Runs the dialog over a new row (insert) or the current row; true when a row was saved.
    bool runDialog(bool insert);
    // The window became active (also once at creation): the operator list and the table's
    // activate hook are reopened.
    virtual void activated();

    QHBoxLayout *searchLayout() const { return m_searchBar; }
    QHBoxLayout *toolLayout() const { return m_toolBar; }

    void closeEvent(QCloseEvent *event) override;

private:
    void load(const BoundSql &s, qint64 locateId);

    MasterTable m_table;
    BoundSql m_current;   // the statement the grid shows
    QHBoxLayout *m_toolBar;
    QHBoxLayout *m_searchBar;
};

}  // namespace kalmor::ui
