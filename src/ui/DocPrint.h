#pragma once
// The print window frame: every printed trade document is this object given the description of
// its kind (PrintKind). It is never shown; a document window makes one, asks it to print the
// document in view and lets it go:
//
//   class TfrmJHDDY : public ui::DocPrintWindow {   // "进货单打印"
//   public:
//       explicit TfrmJHDDY(QWidget *owner) : DocPrintWindow(JHDPrintKind(), owner) {}
//       void JHDPrint(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode); }
//   };
//   k.print = ui::PrintMenu<TfrmJHDDY>();          // in the kind's DocKind: "打印" works
//
// Modes: "1" prints at once on the default printer, without a dialog; "2" previews, and the
// preview prints or saves a PDF; "3" opens the template designer. The template is Rep/ beside
// the program + the kind's file; a missing one previews empty and designs from nothing.
#include "ui/PrintKind.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace kalmor::ui {

class DocumentWindow;

class DocPrintWindow : public QObject {
    Q_OBJECT
public:
    DocPrintWindow(PrintKind kind, QWidget *owner);
    ~DocPrintWindow() override;

    const PrintKind &kind() const { return m_kind; }
    // Where the kind's template is read from and saved to.
    QString templatePath() const;

    // The document of the kind's category with link key zdbh; mode 1, 2 or 3 (anything else
    // does nothing).
    void Print(const QString &zdbh, int mode);
    void Print(const QString &sZDBH, const QString &sMode) { Print(sZDBH, sMode.trimmed().toInt()); }

private:
    PrintKind m_kind;
    QPointer<QWidget> m_owner;
};

// Where mode 1 prints: a printer on the default print queue, nullptr when none is installed.
// Tests hand out a printer writing a PDF file instead. Returns the previous factory; an empty
// one restores the default printer.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
PrinterFactory SetPrinterFactory(PrinterFactory factory);

// The "打印" menu of a document window for a print window class: it makes the print window,
// prints the document in view with the menu's mode and frees it.
QString DocumentKeyOf(DocumentWindow *w);
QWidget *WidgetOf(DocumentWindow *w);
template <class PrintWindow>
std::function<void(DocumentWindow *, int)> PrintMenu()
{
    return [](DocumentWindow *w, int mode) {
        PrintWindow p(WidgetOf(w));
        p.Print(DocumentKeyOf(w), mode);
    };
}

}  // namespace kalmor::ui
