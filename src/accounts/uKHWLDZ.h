#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "客户往来对账": what moved each customer's receivable less its advance, entry by entry.
ui::ReportKind KHWLDZKind();

class TfrmKHWLDZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmKHWLDZ(QWidget *owner);
};

extern TfrmKHWLDZ *frmKHWLDZ;

}  // namespace kalmor
