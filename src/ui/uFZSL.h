#pragma once
#include "core/masters/GoodsUnits.h"

#include <QDialog>

class QPushButton;

namespace kalmor::ui {

class DataGrid;

// "多单位录入": a line's quantity entered as so many units of each of its goods' slots. The rows
// show the line's current quantity broken down into the slots; "确定" turns the counts back into
// the line's unit. The caller reads b_Ret and d_SL after the modal dialog.
class TfrmFZSL : public QDialog {
    Q_OBJECT
public:
    TfrmFZSL(QWidget *owner, qint64 iHPID, qint64 iDWID, double dSL, bool bRet);

    qint64 i_HPID;
    qint64 i_DWID;
    double d_SL;
    bool b_Ret;

    DataGrid *cxGrid1TableView1;
    QPushButton *btnQD;
    QPushButton *btnTC;

private:
    void btnQDClick();

    GoodsSlots m_slots;
};

}  // namespace kalmor::ui
