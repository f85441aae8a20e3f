#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "进货明细表": the lines of audited purchase receipts and returns, returns negative, filtered
// by date, supplier, employee, department, goods, line warehouse and number; 查看单据 opens the
// receipt or the return.
ui::ReportKind JHDMXKind();

class TfrmJHDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmJHDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmJHDMX *frmJHDMX;

}  // namespace kalmor
