#pragma once
// The alarm limit editors "库存总仓报警" (TfrmKCZCBJ, limits over the whole stock) and
// "库存分仓报警" (TfrmKCFCBJ, limits per warehouse, the warehouses listed on the left). Every
// goods is listed with its limits, if any; "修改" (with the modify right) lets the two limits of
// the focused goods be typed, "保存" checks and saves them, "取消" drops the edit.
#include "core/db/RecordStamp.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalmor {

struct RecordButtons;

namespace ui {
class DataGrid;
}

class AlarmLimitEditor : public QWidget {
    Q_OBJECT
public:
    // djlb: AlarmLimit::WholeStock or AlarmLimit::PerWarehouse.
    AlarmLimitEditor(int djlb, QWidget *owner);
    ~AlarmLimitEditor() override;

    int i_Tag = 0;
    ui::DataGrid *cxGrid1DBTableView1 = nullptr;  // the warehouses (per warehouse), else the limits
    ui::DataGrid *gridKCBJ = nullptr;             // the limits
    QLabel *cxLabel3 = nullptr;
    QLineEdit *dbdtXX = nullptr, *dbdtSX = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;
    QPushButton *btnEdit = nullptr, *btnSave = nullptr, *btnCancel = nullptr, *btnClose = nullptr;

    bool editing() const { return m_editing; }
    void btnEditClick();
    // False when the limits were refused (the window stays in edit mode), also when another
    // workstation saved this goods' limits since "修改".
    bool btnSaveClick();
    void btnCancelClick();
    // Reads the warehouses (per warehouse) and the limit rows again.
    void FormActivate();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void openLimits(int keepRow = 0);
    void showRow();
    void setEditing(bool on);
    qint64 warehouse() const;

    int m_djlb;
    bool m_editing = false;
    RecordStamp m_loaded;  // the focused goods' limits as "修改" found them
    RecordButtons *m_moves;
};

class TfrmKCZCBJ : public AlarmLimitEditor {
    Q_OBJECT
public:
    explicit TfrmKCZCBJ(QWidget *owner);
};

class TfrmKCFCBJ : public AlarmLimitEditor {
    Q_OBJECT
public:
    explicit TfrmKCFCBJ(QWidget *owner);
};

}  // namespace kalmor
