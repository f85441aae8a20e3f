#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "超期应收款查询": audited sales with money still open whose agreed day has passed.
ui::ReportKind CQYSKCXKind();

class TfrmCQYSKCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmCQYSKCX(QWidget *owner);
};

extern TfrmCQYSKCX *frmCQYSKCX;

}  // namespace kalmor
