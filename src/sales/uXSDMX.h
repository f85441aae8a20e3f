#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "销售单明细": the lines of audited sales and sales returns, returns negative, with the cost
// fixed at posting, the gross margin against the amount with tax and the margin rate; filtered
// by date, customer, employee, department, goods, line warehouse and number.
ui::ReportKind XSDMXKind();
// The cost of sales lines (fixed at posting), their gross margin against the amount with tax and
// its rate in percent with 2 decimals; cost and margin negative on lines of returnCategory (0:
// as stored).
QList<ui::ReportColumn> SaleCostColumns(int returnCategory);

class TfrmXSDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmXSDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmXSDMX *frmXSDMX;

}  // namespace kalmor
