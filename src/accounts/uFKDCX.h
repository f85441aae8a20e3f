#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "付款单查询": the payments, audited or not; 查看单据 or a double-click on the number opens one.
ui::ReportKind FKDCXKind();

class TfrmFKDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmFKDCX(QWidget *owner);
};

extern TfrmFKDCX *frmFKDCX;

}  // namespace kalmor
