#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "职员业绩统计": per handling employee of audited sales and sales returns in the period, the
// sales, the returns and the net sales (amounts with tax, what the customers owe), what was
// received of them (the settled part of each document, taken back for returns), what is still
// open and the collection rate in percent; documents without an employee form one row. 明细
// opens 销售退货单明细 with the filters of the last query and the row's employee.
ui::ReportKind ZYYJTJKind();

class TfrmZYYJTJ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmZYYJTJ(QWidget *owner);
};

extern TfrmZYYJTJ *frmZYYJTJ;

}  // namespace kalmor
