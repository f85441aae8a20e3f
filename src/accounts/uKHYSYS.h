#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "客户应收预收": each customer's receivable and advance received.
ui::ReportKind KHYSYSKind();

class TfrmKHYSYS : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmKHYSYS(QWidget *owner);
};

extern TfrmKHYSYS *frmKHYSYS;

}  // namespace kalmor
