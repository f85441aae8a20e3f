#pragma once
#include "ui/ReportWindow.h"

namespace kalmor {

// "其他收入单查询": the other income documents of any partner, by audit state too.
ui::ReportKind QTSRDCXKind();

class TfrmQTSRDCX : public ui::ReportWindow {
    Q_OBJECT
public:
    explicit TfrmQTSRDCX(QWidget *owner);
};

extern TfrmQTSRDCX *frmQTSRDCX;

}  // namespace kalmor
