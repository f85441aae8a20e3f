#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "收款单查询": the receipts, audited or not; 查看单据 or a double-click on the number opens one.
ui::ReportKind SKDCXKind();

class TfrmSKDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmSKDCX(QWidget *owner);
};

extern TfrmSKDCX *frmSKDCX;

}  // namespace kalmor
