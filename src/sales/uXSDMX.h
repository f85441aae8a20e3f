#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售单明细": the lines of audited sales and sales returns, returns negative, with the cost
// fixed at posting, the gross margin against the amount with tax and the margin rate; filtered
// by date, customer, employee, department, goods, line warehouse and number.
ui::ReportKind XSDMXKind();

class TfrmXSDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmXSDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmXSDMX *frmXSDMX;

}  // namespace kalmor
