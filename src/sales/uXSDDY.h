#pragma once
#include "ui/DocPrint.h"

namespace kalmor {

// Sales print through Rep/XSD.html; the header names no warehouse (the lines do), the lines show HPID and DWID.
ui::PrintKind XSDPrintKind();

// "销售单打印": never shown; a window makes it, calls XSDPrint and frees it.
class TfrmXSDDY : public ui::DocPrintWindow {
    Q_OBJECT
public:
    explicit TfrmXSDDY(QWidget *owner) : DocPrintWindow(XSDPrintKind(), owner) {}
    // sZDBH: the document's link key; sMode "1" print at once, "2" preview, "3" design.
    void XSDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
};

}  // namespace kalmor
