#pragma once
#include "ui/DocumentWindow.h"

namespace kalmor {

// The loss report "报损单": goods lost or spoilt, taken out of stock at their average cost as
// the other stock-out takes them.
ui::DocKind BSDKind();

class TfrmBSD : public ui::DocumentWindow {
    Q_OBJECT
public:
    // sDJBH empty: an entry window for new documents; otherwise the document with that number.
    TfrmBSD(QWidget *owner, const QString &sDJBH);
};

extern TfrmBSD *frmBSD;

}  // namespace kalmor
