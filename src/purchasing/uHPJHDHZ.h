#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "货品进货汇总表": the lines of audited purchase receipts and returns (returns negative) per goods
// and unit; 明细 opens 进货明细表 on the row's goods and unit.
ui::ReportKind HPJHDHZKind();

class TfrmHPJHDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmHPJHDHZ(QWidget *owner);
};

extern TfrmHPJHDHZ *frmHPJHDHZ;

}  // namespace kalmor
