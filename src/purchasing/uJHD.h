#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The purchase receipt "进货单": goods received from a supplier into a warehouse, with what was
// paid at once; audited, it brings the goods into stock and the amount into the payable.
ui::DocKind JHDKind();

class TfrmJHD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new receipts; otherwise the receipt with that number.
    TfrmJHD(QWidget *owner, const QString &sDJBH);
};

extern TfrmJHD *frmJHD;

}  // namespace kalmor
