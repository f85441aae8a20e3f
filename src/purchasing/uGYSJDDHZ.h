#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "供应商进货订单汇总表": the lines of audited purchase orders per supplier; 明细 opens 进货订单明细表
// on the row's supplier.
ui::ReportKind GYSJDDHZKind();

class TfrmGYSJDDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmGYSJDDHZ(QWidget *owner);
};

extern TfrmGYSJDDHZ *frmGYSJDDHZ;

}  // namespace kalmor
