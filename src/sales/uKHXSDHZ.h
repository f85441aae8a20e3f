#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "客户销售汇总表": the lines of audited sales and sales returns (returns negative) per customer;
// 明细 opens 销售单明细 on the row's customer.
ui::ReportKind KHXSDHZKind();

class TfrmKHXSDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmKHXSDHZ(QWidget *owner);
};

extern TfrmKHXSDHZ *frmKHXSDHZ;

}  // namespace kalmor
