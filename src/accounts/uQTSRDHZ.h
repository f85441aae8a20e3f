#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "其他收入汇总表": the audited income lines totalled by income type; 明细 opens the type's lines.
ui::ReportKind QTSRDHZKind();

class TfrmQTSRDHZ : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmQTSRDHZ(QWidget *owner);
};

extern TfrmQTSRDHZ *frmQTSRDHZ;

}  // namespace kalmor
