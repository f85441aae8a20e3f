#pragma once
// A filled print template laid out on pages and painted on a printer, a PDF file or a preview.
//
// The template chooses its paper in its <head>; everything is optional:
//   <meta name="paper" content="A4">            A4, A5, B5 or width x height in mm: "241x140"
//   <meta name="margins" content="10 8 12 8">   mm: top, right, bottom, left
//   <meta name="footer" content="第 {page} 页 / 共 {pages} 页">   printed in the bottom margin
// Without them a page is A4 with 10 mm margins and that footer.
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QTextDocument;

namespace kalmor::ui {

struct PageSetup {
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};  // left, top, right, bottom
    QString footer = QStringLiteral("第 {page} 页 / 共 {pages} 页");

    // The whole paper, no device margins: the margins are the layout's own.
    QPageLayout pageLayout() const;
};

// The page a filled template asks for; what it does not say keeps the default.
PageSetup PageSetupOf(const QString &html);

// "A4", "a5", "241x140", "241×280" (mm); nullopt for anything else.
std::optional<QSizeF> PaperSize(const QString &text);

// The papers offered where a document is previewed or designed.
struct PaperChoice {
    QString caption;
    QString value;  // as the paper meta tag writes it
};
QList<PaperChoice> PaperChoices();

class PrintLayout {
public:
    PrintLayout(const QString &html, const PageSetup &setup);
    ~PrintLayout();
    PrintLayout(const PrintLayout &) = delete;
    PrintLayout &operator=(const PrintLayout &) = delete;

    int pageCount() const;
    QString plainText() const;
    const PageSetup &setup() const { return m_setup; }

    // Gives the device the page layout and paints every page; false when painting could not
    // begin (a printer that cannot be opened, a file that cannot be written).
    bool paint(QPagedPaintDevice *device) const;

private:
    PageSetup m_setup;
    QImage m_metrics;  // the layout's paint device: a fixed 96 dpi, whatever the screen
    std::unique_ptr<QTextDocument> m_doc;
    QSizeF m_body;  // the printed area of a page, in layout units
};

}  // namespace kalmor::ui
