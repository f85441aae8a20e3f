#pragma once
#include "ui/SourceChooser.h"

namespace kalmor {

// "单据选择:采购订单": the open lines of audited purchase orders, for the receipt's 选单.
ui::ChooserKind DJXZJDDKind();

class TfrmDJXZJDD : public ui::SourceChooser {
    Q_OBJECT
public:
    TfrmDJXZJDD(QWidget *parent, const ui::ChooserHost &host) : SourceChooser(DJXZJDDKind(), parent, host) {}
};

}  // namespace kalmor
