#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "超期应付款查询": audited purchase receipts with money still open whose agreed day has passed.
ui::ReportKind CQYFKCXKind();

class TfrmCQYFKCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmCQYFKCX(QWidget *owner);
};

extern TfrmCQYFKCX *frmCQYFKCX;

}  // namespace kalmor
