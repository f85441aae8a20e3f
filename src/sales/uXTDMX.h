#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售退货单明细": the lines of sales returns as stored (quantities and amounts positive),
// audited or not as its "审核状态" chooses, with their cost, gross margin and margin rate as the
// sale lines show them; opened by 职员业绩统计's 明细 with its filters, its audit state and the
// row's employee (-1: returns without one).
ui::ReportKind XTDMXKind(int djlb);

class TfrmXTDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmXTDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmXTDMX *frmXTDMX;

}  // namespace kalmor
