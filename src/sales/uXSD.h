#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The sale "销售单": goods sold to a customer out of a warehouse, with what was received at once.
// Audited, it takes the goods out of stock at the average cost of that moment, advances the
// delivered quantity of the order lines it was taken from and raises the customer's receivable;
// sales returns then take its lines (生单 here, or the return's 选单).
ui::DocKind XSDKind();

class TfrmXSD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new sales; otherwise the sale with that number.
    TfrmXSD(QWidget *owner, const QString &sDJBH);
};

extern TfrmXSD *frmXSD;

}  // namespace kalmor
