#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "供应商应付预付": each supplier's payable and advance paid.
ui::ReportKind GYSYFYFKind();

class TfrmGYSYFYF : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmGYSYFYF(QWidget *owner);
};

extern TfrmGYSYFYF *frmGYSYFYF;

}  // namespace kalmor
