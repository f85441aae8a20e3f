#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售单查询": the sales, audited or not, filtered by date, customer, employee,
// department, warehouse, number and audit state; 查看单据 opens one.
ui::ReportKind XSDCXKind();

class TfrmXSDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmXSDCX(QWidget *owner);
};

extern TfrmXSDCX *frmXSDCX;

}  // namespace kalmor
