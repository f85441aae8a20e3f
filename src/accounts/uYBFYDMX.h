#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "一般费用明细表": the audited expense lines with their expense type, opened anew with its filters.
ui::ReportKind YBFYDMXKind();

class TfrmYBFYDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmYBFYDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmYBFYDMX *frmYBFYDMX;

}  // namespace kalmor
