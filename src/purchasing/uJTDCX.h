#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "进货退货单查询": the purchase returns, audited or not, filtered by date, supplier, employee,
// department, warehouse, number and audit state; 查看单据 opens one.
ui::ReportKind JTDCXKind();

class TfrmJTDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmJTDCX(QWidget *owner);
};

extern TfrmJTDCX *frmJTDCX;

}  // namespace kalmor
