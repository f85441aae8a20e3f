#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The purchase return "进货退货单": goods sent back to a supplier, with what the supplier paid
// back at once. Audited, the goods leave stock at the cost the receipt brought them in with, the
// payable falls and the returned quantity of each receipt line it names advances.
ui::DocKind JTDKind();

class TfrmJTD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new returns; otherwise the return with that number.
    TfrmJTD(QWidget *owner, const QString &sDJBH);
};

extern TfrmJTD *frmJTD;

}  // namespace kalmor
