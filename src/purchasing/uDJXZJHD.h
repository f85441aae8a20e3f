#pragma once
#include "ui/SourceChooser.h"

namespace kalmor {

// "单据选择:采购单": the returnable lines of audited purchase receipts, for the purchase return's
// 选单.
ui::ChooserKind DJXZJHDKind();

class TfrmDJXZJHD : public ui::SourceChooser {
    Q_OBJECT
public:
    TfrmDJXZJHD(QWidget *parent, const ui::ChooserHost &host) : SourceChooser(DJXZJHDKind(), parent, host) {}
};

}  // namespace kalmor
