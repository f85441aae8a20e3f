#pragma once
#include "ui/DocPrint.h"

namespace kalmor {

// Purchase receipts print through Rep/JHD.html.
ui::PrintKind JHDPrintKind();

// "进货单打印": never shown; a window makes it, calls JHDPrint and frees it.
class TfrmJHDDY : public ui::DocPrintWindow {
    Q_OBJECT
public:
    explicit TfrmJHDDY(QWidget *owner) : DocPrintWindow(JHDPrintKind(), owner) {}
    // sZDBH: the document's link key; sMode "1" print at once, "2" preview, "3" design.
    void JHDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
};

}  // namespace kalmor
