#pragma once
#include <QDialog>

class QPushButton;

namespace kalmor::ui {

class DataGrid;

// The column dialog "列配置": one row per column of a window's grid (system columns left out),
// with the design caption, the caption to show, the width and whether it is shown.
class TfrmLPZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLPZ(QWidget *parent = nullptr);

    QString s_CTMC;
    QString s_WGMC;
    bool b_Ret = false;  // true once "确定" wrote the rows

    // Loads the rows of s_CTMC / s_WGMC; false when the statement failed.
    bool LoadLPZ();

    DataGrid *cxGrid1DBTableView1;
    QPushButton *btnQD;
    QPushButton *btnClose;

private:
    void btnQDClick();
};

}  // namespace kalmor::ui
