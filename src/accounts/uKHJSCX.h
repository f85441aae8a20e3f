#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "客户结算查询": sales, returns and opening receivables with their settled and open amounts.
ui::ReportKind KHJSCXKind();

class TfrmKHJSCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmKHJSCX(QWidget *owner);
};

extern TfrmKHJSCX *frmKHJSCX;

}  // namespace kalmor
