#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "客户销售订单汇总表": the lines of audited sales orders per customer; 明细 opens 销售订单明细表 on
// the row's customer.
ui::ReportKind KHXDDHZKind();

class TfrmKHXDDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmKHXDDHZ(QWidget *owner);
};

extern TfrmKHXDDHZ *frmKHXDDHZ;

}  // namespace kalmor
