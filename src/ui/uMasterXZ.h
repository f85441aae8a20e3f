#pragma once
#include "ui/MasterTable.h"

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace kalmor::ui {

class DataGrid;
class TfrmMasterZJ;

// The picker of a master table: search strip on top (code, name, mnemonic, btnCX), the grid
// (plain indicator, footer count), "新增" (btnAdd) on the left, "选中" (btnXZ) and "退出"
// (btnTC) on the right.
//
// The opener's side:
//   TfrmCKXZ picker(this);
//   picker.b_Ret = false;
//   picker.btnAdd->setVisible(false);      // filter boxes hide "新增"; documents leave it
//   picker.setMultiSelect(true);           // goods and subjects on a new line only
//   picker.btnCX->click();                 // the picker does not load itself
//   picker.Locate(currentId);              // when the box has a value
//   ExecModal(&picker);
//   if (picker.b_Ret) use picker.i_CKID    // multi-select: picker.s_ID, "5|12|7"
//
// "选中" and a double-click return the focused row (i_ID), or in multi-select the ticked rows
// joined by "|" (s_ID; none ticked: "至少选择一条有效数据。" and the picker stays). "退出", the
// close box and F5 return nothing. "新增" needs the add right of the table's tag; it runs the
// table's dialog with continuous entry, then the table's afterPickerSave and a reload that
// leaves the last new row focused (the operator still chooses it).
//
// Each family names the result after its entity with a reference to i_ID:
//   class TfrmCKXZ : public TfrmMasterXZ { public: qint64 &i_CKID = i_ID; ... };
class TfrmMasterXZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterXZ(const MasterTable &table, QWidget *parent = nullptr);

    bool b_Ret = false;
    qint64 i_ID = 0;   // single select
    QString s_ID;      // multi-select: IDs joined by "|"

    const MasterTable &table() const { return m_table; }
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // Focuses the row with that ID; false when the list does not hold it.
    bool Locate(qint64 id);

    DataGrid *cxGrid1DBTableView1;
    QLineEdit *dtCode, *dtName, *dtZJM;  // "dt" + code field, "dt" + name field, "dtZJM"
    QPushButton *btnCX, *btnXZ, *btnTC, *btnAdd;

    void btnCXClick();
    void btnXZClick();
    void btnAddClick();

protected:
    virtual BoundSql searchSql() const;
    virtual TfrmMasterZJ *createDialog();
    // The search strip, for pickers with more filters (a category box before btnCX).
    QHBoxLayout *searchLayout() const { return m_searchBar; }

    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void load(qint64 locateId);

    MasterTable m_table;
    QHBoxLayout *m_searchBar;
    bool m_keysInstalled = false;
};

// The opener's steps in one call: b_Ret false, "新增" shown or hidden, the search run, the row
// `current` located (when not 0), the picker run modally. True when the operator chose.
bool RunPicker(TfrmMasterXZ &picker, qint64 current, bool showAdd);

}  // namespace kalmor::ui
