#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The purchase order "进货订单": goods ordered from a supplier, with the deposit paid with the
// order. Audited, it posts only its deposit to the supplier's advance; receipts then take its
// open lines (生单 here, or the receipt's 选单), which advances each line's received quantity.
ui::DocKind JDDKind();

class TfrmJDD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new orders; otherwise the order with that number.
    TfrmJDD(QWidget *owner, const QString &sDJBH);
};

extern TfrmJDD *frmJDD;

}  // namespace kalmor
