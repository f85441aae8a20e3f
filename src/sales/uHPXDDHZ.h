#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "货品销售订单汇总表": the lines of audited sales orders, whole ordered quantities, per goods and
// unit; 明细 opens 销售订单明细表 on the row's goods and unit.
ui::ReportKind HPXDDHZKind();

class TfrmHPXDDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmHPXDDHZ(QWidget *owner);
};

extern TfrmHPXDDHZ *frmHPXDDHZ;

}  // namespace kalmor
