#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "供应商结算查询": purchase receipts, returns and opening payables with their settled and open amounts.
ui::ReportKind GYSJSCXKind();

class TfrmGYSJSCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmGYSJSCX(QWidget *owner);
};

extern TfrmGYSJSCX *frmGYSJSCX;

}  // namespace kalmor
