#pragma once
#include "ui/RecordButtons.h"
#include "core/access/Permissions.h"

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace kalmor {

namespace ui {
class DataGrid;
}

// "权限设置": the rights of one operator in one module at a time. Changes stay pending until
// "保存" writes them together; nobody edits his own rights.
class TfrmQXSZ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmQXSZ(QWidget *parent = nullptr);

    int i_Tag = 8104;
    ui::DataGrid *cxGrid1DBTableView1;  // operators (qryCZY)
    ui::DataGrid *cxGrid2DBTableView1;  // modules (qryQXMK)
    ui::DataGrid *cxGrid3DBTableView1;  // rights of the operator in the module (qryCZYQX)
    QTabWidget *cxPageControl1;
    QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnEdit, *btnSave, *btnCancel, *btnSelectAll,
        *btnClearAll, *btnExit;

    bool editing() const { return m_editing; }
    int currentOperator() const;
    int currentModule() const;
    const QList<RightRow> &rights() const { return m_rows; }

    // Positions the operator list (the operators window opens this one on its operator).
    void LocateOperator(int czyId);
    // A click on a flag cell while editing: toggles it unless it is not applicable or locked.
    void ToggleCell(int row, int flag);

    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnSelectAllClick();
    void btnClearAllClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void loadRights();
    void showRights();
    void setEditing(bool on);
    void RefreshButtons();

    QList<RightRow> m_rows;
    bool m_editing = false;
    RecordButtons m_records;
};

extern TfrmQXSZ *frmQXSZ;

}  // namespace kalmor
