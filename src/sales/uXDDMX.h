#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售订单明细表": the lines of audited sales orders (the category the window is given, 4
// from every caller), filtered as the sale lines are; 查看单据 opens the order.
ui::ReportKind XDDMXKind(int djlb = 4);

class TfrmXDDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmXDDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmXDDMX *frmXDDMX;

}  // namespace kalmor
