#pragma once
#include "core/lines/LineValues.h"

#include <QDialog>
#include <optional>

class QPushButton;

namespace kalmor::ui {

class DataGrid;

// The price picker "选择单价": the preset prices and the retail price of a goods unit.
class TfrmXZDJ : public QDialog {
    Q_OBJECT
public:
    TfrmXZDJ(QWidget *owner, qint64 iHPID, qint64 iDWID);

    qint64 i_HPID = 0;
    qint64 i_DWID = 0;
    bool b_Ret = false;
    double d_DJ = 0;
    bool opened = false;  // the price list was read; otherwise the dialog is not shown

    DataGrid *cxGrid1DBTableView1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // "确定" or a double click: takes the current row when its price is there and not 0.
    void btnOKClick();

protected:
    void done(int r) override;
};

// The price cell's double click: the chosen price, nullopt when the line has no goods or unit,
// the list could not be read, or the picker was cancelled.
std::optional<double> PickLinePrice(QWidget *parent, const LineValues &line);

}  // namespace kalmor::ui
