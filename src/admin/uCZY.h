#pragma once
#include "ui/RecordButtons.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kalmor {

namespace ui {
class DataGrid;
}

// "操作员设置": the operators, their passwords and the disabled flag. Saving an operator also
// gives him the rights rows he lacks; "权限" opens the permissions window on him.
class TfrmCZY : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCZY(QWidget *parent = nullptr);

    enum class State { Browse, Insert, Edit };

    int i_Tag = 8103;
    ui::DataGrid *cxGrid1DBTableView1;  // qryCZY
    QLineEdit *dbdtCZYXM, *dbdtMM, *dtQRMM, *dbdtBZ;
    QCheckBox *dbckTY;
    QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnAdd, *btnEdit, *btnDel, *btnSave, *btnCancel,
        *btnQX, *btnExit;

    State state() const { return m_state; }
    int currentId() const;

    void btnAddClick();
    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnDelClick();
    void btnQXClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    bool openOperators(int locateId);
    void showCurrent();
    void setState(State s);
    void RefreshButtons();

    State m_state = State::Browse;
    RecordButtons m_records;
};

extern TfrmCZY *frmCZY;

}  // namespace kalmor
