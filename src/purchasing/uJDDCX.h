#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "进货订单查询": the purchase orders, audited or not, filtered by date, supplier, employee,
// department, warehouse, number and audit state; 查看单据 opens one.
ui::ReportKind JDDCXKind();

class TfrmJDDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmJDDCX(QWidget *owner);
};

extern TfrmJDDCX *frmJDDCX;

}  // namespace kalmor
