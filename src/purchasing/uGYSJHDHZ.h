#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "供应商进货汇总表": the lines of audited purchase receipts and returns (returns negative) per
// supplier; 明细 opens 进货明细表 on the row's supplier.
ui::ReportKind GYSJHDHZKind();

class TfrmGYSJHDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmGYSJHDHZ(QWidget *owner);
};

extern TfrmGYSJHDHZ *frmGYSJHDHZ;

}  // namespace kalmor
