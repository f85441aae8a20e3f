#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "供应商往来对账": what moved each supplier's payable less its advance, entry by entry.
ui::ReportKind GYSWLDZKind();

class TfrmGYSWLDZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmGYSWLDZ(QWidget *owner);
};

extern TfrmGYSWLDZ *frmGYSWLDZ;

}  // namespace kalmor
