#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "其他收入明细表": the audited income lines with their income type, opened anew with its filters.
ui::ReportKind QTSRDMXKind();

class TfrmQTSRDMX : public ui::ReportWindow {
    Q_OBJECT
public:
    TfrmQTSRDMX(QWidget *owner, const ui::ReportArgs &args);
};

extern TfrmQTSRDMX *frmQTSRDMX;

}  // namespace kalmor
