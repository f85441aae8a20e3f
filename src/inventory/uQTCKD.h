#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The other stock-out "其他出库单": goods taken out of a warehouse at their average cost there.
// The cost is fixed when the document is audited and shown as the line's unit cost and amount;
// while negative stock is forbidden, no more than the warehouse holds leaves it.
ui::DocKind QTCKDKind();

class TfrmQTCKD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmQTCKD(QWidget *owner, const QString &sDJBH);
};

extern TfrmQTCKD *frmQTCKD;

}  // namespace kalmor
