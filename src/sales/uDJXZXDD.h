#pragma once
#include "ui/SourceChooser.h"

namespace kalmor {

// "单据选择:销售订单": the open lines of audited sales orders, for the sale's 选单.
ui::ChooserKind DJXZXDDKind();

class TfrmDJXZXDD : public ui::SourceChooser {
    Q_OBJECT
public:
    TfrmDJXZXDD(QWidget *parent, const ui::ChooserHost &host) : SourceChooser(DJXZXDDKind(), parent, host) {}
};

}  // namespace kalmor
