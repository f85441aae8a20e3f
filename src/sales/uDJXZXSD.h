#pragma once
#include "ui/SourceChooser.h"

namespace kalmor {

// "单据选择:销售单": the returnable lines of audited sales, for the sales return's 选单.
ui::ChooserKind DJXZXSDKind();

class TfrmDJXZXSD : public ui::SourceChooser {
    Q_OBJECT
public:
    TfrmDJXZXSD(QWidget *parent, const ui::ChooserHost &host) : SourceChooser(DJXZXSDKind(), parent, host) {}
};

}  // namespace kalmor
