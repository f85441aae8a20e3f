#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "一般费用单查询": the general expense documents of any partner, by audit state too.
ui::ReportKind YBFYDCXKind();

class TfrmYBFYDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmYBFYDCX(QWidget *owner);
};

extern TfrmYBFYDCX *frmYBFYDCX;

}  // namespace kalmor
