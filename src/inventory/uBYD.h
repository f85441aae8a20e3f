#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The surplus report "报溢单": goods found over the book stock, brought in at the amount entered;
// a line's price starts as the goods' average cost in its warehouse.
ui::DocKind BYDKind();

class TfrmBYD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmBYD(QWidget *owner, const QString &sDJBH);
};

extern TfrmBYD *frmBYD;

}  // namespace kalmor
