#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The sales order "销售订单": goods a customer ordered, with the deposit received with the
// order. Audited, it posts only its deposit to the customer's advance; sales then take its open
// lines (生单 here, or the sale's 选单), which advances each line's delivered quantity.
ui::DocKind XDDKind();

class TfrmXDD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new orders; otherwise the order with that number.
    TfrmXDD(QWidget *owner, const QString &sDJBH);
};

extern TfrmXDD *frmXDD;

}  // namespace kalmor
