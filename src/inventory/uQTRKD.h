#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The other stock-in "其他入库单": goods brought into a warehouse at the amount entered, from
// any partner or none. Audited, each line adds its quantity and amount to the stock of its
// warehouse.
ui::DocKind QTRKDKind();

class TfrmQTRKD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmQTRKD(QWidget *owner, const QString &sDJBH);
};

extern TfrmQTRKD *frmQTRKD;

}  // namespace kalmor
