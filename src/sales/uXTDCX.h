#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售退货单查询": the sales returns, audited or not, filtered by date, customer, employee,
// department, warehouse, number and audit state; 查看单据 opens one.
ui::ReportKind XTDCXKind();

class TfrmXTDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmXTDCX(QWidget *owner);
};

extern TfrmXTDCX *frmXTDCX;

}  // namespace kalmor
