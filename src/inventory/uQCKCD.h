#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The opening stock "期初库存单": the stock held when the program is taken into use, entered as
// an other stock-in from a supplier (or none).
ui::DocKind QCKCDKind();

class TfrmQCKCD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmQCKCD(QWidget *owner, const QString &sDJBH);
};

extern TfrmQCKCD *frmQCKCD;

}  // namespace kalmor
