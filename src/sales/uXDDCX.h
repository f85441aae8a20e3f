#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售订单查询": the sales orders, audited or not, filtered by date, customer, employee,
// department, warehouse, number and audit state; 查看单据 opens one.
ui::ReportKind XDDCXKind();

class TfrmXDDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmXDDCX(QWidget *owner);
};

extern TfrmXDDCX *frmXDDCX;

}  // namespace kalmor
