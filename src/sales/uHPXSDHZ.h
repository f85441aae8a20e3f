#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "货品销售汇总表": the lines of audited sales and sales returns (returns negative) per goods and
// unit, with their cost, gross margin and margin rate; 明细 opens 销售单明细 on the row's goods and unit.
ui::ReportKind HPXSDHZKind();

class TfrmHPXSDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmHPXSDHZ(QWidget *owner);
};

extern TfrmHPXSDHZ *frmHPXSDHZ;

}  // namespace kalmor
