#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "进货单查询": the purchase receipts, audited or not, filtered by date, supplier, employee,
// department, warehouse, number and audit state; 查看单据 opens one.
ui::ReportKind JHDCXKind();

class TfrmJHDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmJHDCX(QWidget *owner);
};

extern TfrmJHDCX *frmJHDCX;

}  // namespace kalmor
