/*
 * Loads a document's rows and its kind's template, then branches by mode: the designer takes the
 * template path and the rows, while preview and printing first render the template to HTML.
 * Printing paints that HTML onto a printer obtained from a replaceable factory. Failed loading,
 * rendering or printer lookup ends the run early.
 */
#include "ui/DocPrint.h"

#include "core/db/AppPath.h"
#include "core/books/DocPrintRows.h"
#include "ui/DocumentWindow.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/PrintPages.h"
#include "ui/PrintTemplate.h"
#include "ui/uDesigner.h"
#include "ui/uPreview.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

std::unique_ptr<QPrinter> defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PrinterFactory &printerFactory()
{
    static PrinterFactory f = defaultPrinter;
    return f;
}

}  // namespace

PrinterFactory SetPrinterFactory(PrinterFactory factory)
{
    PrinterFactory previous = printerFactory();
    printerFactory() = factory ? std::move(factory) : PrinterFactory(defaultPrinter);
    return previous;
}

// These two let the PrintMenu template in the header work with DocumentWindow only declared there.
QString DocumentKeyOf(DocumentWindow *w) { return w->document().header.ZDBH; }
QWidget *WidgetOf(DocumentWindow *w) { return w; }

DocPrintWindow::DocPrintWindow(PrintKind kind, QWidget *owner) : QObject(owner), m_kind(std::move(kind)), m_owner(owner)
{
    setObjectName(m_kind.formName);
}

DocPrintWindow::~DocPrintWindow() = default;

QString DocPrintWindow::templatePath() const { return GetAppPath() + u"Rep/"_s + m_kind.templateFile; }

void DocPrintWindow::Print(const QString &zdbh, int mode)
{
    if (mode < 1 || mode > 3)
        return;
    std::optional<DocPrintRows> rows;
    {
        // The block ends the HourGlass before any dialog can open.
        HourGlass wait;
        rows = LoadDocPrintRows(m_kind.djlb, zdbh);
    }
    if (!rows)
        return;  // the failed statement was reported
    QFile file(templatePath());
    // A missing file isn't an error yet: a preview goes on with empty text, printing stops further
    // down.
    const bool found = file.open(QIODevice::ReadOnly);
    const QString text = found ? QString::fromUtf8(file.readAll()) : QString();

    // Comes before rendering, so that a template with errors can still be opened in the designer.
    if (mode == 3) {
        TfrmDesigner designer(m_kind, *rows, templatePath(), m_owner);
        ExecModal(&designer);
        return;
    }
    const RenderedTemplate filled = RenderPrintTemplate(m_kind, *rows, text);
    if (!filled.ok()) {
        ShowMessage(u"报表模板有误：%1\n%2"_s.arg(templatePath(), filled.error), m_owner);
        return;
    }
    if (mode == 2) {
        // Without a header row the kind's caption stands in for the document number.
        const QString name = rows->header ? rows->header->value(u"DJBH"_s).toString() : m_kind.caption;
        TfrmPreview preview(filled.html, name, m_owner);
        preview.setWindowTitle(m_kind.caption);
        ExecModal(&preview);
        return;
    }
    // Printing at once has nobody looking at a preview: say why nothing came out.
    if (!found) {
        ShowMessage(u"报表模板不存在：%1"_s.arg(templatePath()), m_owner);
        return;
    }
    // The first call returns the factory, the second makes the printer.
    std::unique_ptr<QPrinter> printer = printerFactory()();
    if (!printer) {
        ShowMessage(u"没有安装打印机，不能打印。"_s, m_owner);
        return;
    }
    printer->setDocName(m_kind.caption);
    bool printed = false;
    {
        HourGlass wait;
        const PrintLayout layout(filled.html, PageSetupOf(filled.html));
        printed = layout.paint(printer.get());
    }
    if (!printed)
        ShowMessage(u"打印失败，请检查打印机。"_s, m_owner);
}

}  // namespace kalmor::ui
