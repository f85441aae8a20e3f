#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The price adjustment "调价单": the goods in stock of a warehouse revalued without moving
// them. A line shows the stock's quantity, unit value and value, and takes the new unit value
// or the new value; audited, the stock's value becomes the new value of the stock as it is then.
ui::DocKind TJDKind();

class TfrmTJD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmTJD(QWidget *owner, const QString &sDJBH);
};

extern TfrmTJD *frmTJD;

}  // namespace kalmor
