#pragma once
#include "ui/DocPrint.h"

namespace kalmor {

// Sales returns print through Rep/XTD.html, as sales do.
ui::PrintKind XTDPrintKind();

// "销退单打印": never shown; a window makes it, calls XTDPrint and frees it.
class TfrmXTDDY : public ui::DocPrintWindow {
    Q_OBJECT
public:
    explicit TfrmXTDDY(QWidget *owner) : DocPrintWindow(XTDPrintKind(), owner) {}
    // sZDBH: the document's link key; sMode "1" print at once, "2" preview, "3" design.
    void XTDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
};

}  // namespace kalmor
