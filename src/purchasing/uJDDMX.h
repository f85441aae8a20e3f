#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "进货订单明细表": the lines of audited purchase orders (the category the window is given, 1
// from every caller), filtered as the receipt lines are; 查看单据 opens the order.
ui::ReportKind JDDMXKind(int djlb = 1);

class TfrmJDDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmJDDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmJDDMX *frmJDDMX;

}  // namespace kalmor
