#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "一般费用汇总表": the audited expense lines totalled by expense type; 明细 opens the type's lines.
ui::ReportKind YBFYDHZKind();

class TfrmYBFYDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmYBFYDHZ(QWidget *owner);
};

extern TfrmYBFYDHZ *frmYBFYDHZ;

}  // namespace kalmor
