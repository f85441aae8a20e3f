#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "货品进货订单汇总表": the lines of audited purchase orders, whole ordered quantities, per goods and
// unit; 明细 opens 进货订单明细表 on the row's goods and unit.
ui::ReportKind HPJDDHZKind();

class TfrmHPJDDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmHPJDDHZ(QWidget *owner);
};

extern TfrmHPJDDHZ *frmHPJDDHZ;

}  // namespace kalmor
