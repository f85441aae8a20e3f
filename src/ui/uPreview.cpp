/*
 * Lays out a filled HTML template and sends the same pages to the screen, a printer or a PDF file.
 * m_layout holds the current pages, and the preview, the print job and the export all call paint
 * on it. Choosing another paper replaces that layout and refreshes the preview and the page count.
 * m_printer serves the preview alone; a print job gets its own QPrinter.
 */
#include "ui/uPreview.h"

#include "ui/Messages.h"
#include "ui/MoveButtons.h"
#include "ui/Modal.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// Doubles go through arg's general format, so 210.0 by 297.0 reads "210×297" without trailing
// zeros.
QString sizeText(const QSizeF &mm) { return u"%1×%2"_s.arg(mm.width()).arg(mm.height()); }

}  // namespace

// The QPdfWriter constructor reports no error, so the result of paint is the only sign a caller
// gets that the file could not be written.
bool WritePdf(const PrintLayout &layout, const QString &file, const QString &title)
{
    QPdfWriter writer(file);
    writer.setTitle(title);
    writer.setCreator(AppTitle());
    writer.setResolution(600);
    return layout.paint(&writer);
}

// Members are initialised in the order the header declares them: m_templateSetup has to stay
// declared before m_layout, which is built from it.
TfrmPreview::TfrmPreview(const QString &html, const QString &name, QWidget *owner)
    : QDialog(owner), m_html(html), m_name(name), m_templateSetup(PageSetupOf(html)),
      m_layout(std::make_unique<PrintLayout>(html, m_templateSetup)), m_printer(QPrinter::HighResolution)
{
    setObjectName(u"frmPreview"_s);
    setWindowTitle(u"打印预览"_s);
    resize(980, 760);

    btnPrint = DialogButton(this, u"btnPrint"_s, u"打印"_s);
    btnPDF = DialogButton(this, u"btnPDF"_s, u"导出PDF"_s);
    btnZoomIn = DialogButton(this, u"btnZoomIn"_s, u"放大"_s);
    btnZoomOut = DialogButton(this, u"btnZoomOut"_s, u"缩小"_s);
    btnFit = DialogButton(this, u"btnFit"_s, u"整页"_s);
    btnExit = DialogButton(this, u"btnExit"_s, u"退出"_s);
    cbbPaper = new QComboBox(this);
    cbbPaper->setObjectName(u"cbbPaper"_s);
    // The template's own paper goes in first, so the combo box starts on it and agrees with the
    // layout already built.
    cbbPaper->addItem(u"按模板 (%1)"_s.arg(sizeText(m_templateSetup.paperMm)), QString());
    for (const PaperChoice &c : PaperChoices())
        cbbPaper->addItem(c.caption, c.value);
    lblPages = new QLabel(this);
    lblPages->setObjectName(u"lblPages"_s);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnPrint);
    bar->addWidget(btnPDF);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(u"纸张"_s, this));
    bar->addWidget(cbbPaper);
    bar->addSpacing(12);
    for (QPushButton *b : {btnZoomIn, btnZoomOut, btnFit})
        bar->addWidget(b);
    bar->addWidget(lblPages);
    bar->addStretch();
    bar->addWidget(btnExit);

    m_printer.setFullPage(true);
    // The preview widget paints through m_printer, so its page must match the layout's;
    // paperChanged sets it again after a change.
    m_printer.setPageLayout(m_layout->setup().pageLayout());
    pvPreview = new QPrintPreviewWidget(&m_printer, this);
    pvPreview->setObjectName(u"pvPreview"_s);
    // Reads m_layout at each request, because paperChanged replaces the object; a captured
    // PrintLayout pointer would dangle after the first change.
    connect(pvPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { m_layout->paint(p); });

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(pvPreview, 1);

    // A cancelled save dialog returns an empty string, which btnPDFClick takes as "do not export".
    ChoosePdfFile = [](QWidget *p, const QString &proposed) {
        return QFileDialog::getSaveFileName(p, u"导出PDF"_s, proposed, u"PDF文件 (*.pdf)"_s);
    };
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPreview::btnPrintClick);
    connect(btnPDF, &QPushButton::clicked, this, &TfrmPreview::btnPDFClick);
    connect(btnZoomIn, &QPushButton::clicked, pvPreview, [this] { pvPreview->zoomIn(); });
    connect(btnZoomOut, &QPushButton::clicked, pvPreview, [this] { pvPreview->zoomOut(); });
    connect(btnFit, &QPushButton::clicked, pvPreview, &QPrintPreviewWidget::fitInView);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the box is filled: adding the first entry already changes the current index,
    // and that must not start a new layout.
    connect(cbbPaper, &QComboBox::currentIndexChanged, this, &TfrmPreview::paperChanged);
    lblPages->setText(u"共 %1 页"_s.arg(pageCount()));
}

TfrmPreview::~TfrmPreview() = default;

int TfrmPreview::pageCount() const { return m_layout->pageCount(); }

// Swaps in a layout for the chosen paper. References obtained from layout() before the change are
// invalid afterwards.
void TfrmPreview::paperChanged()
{
    // Starts from the template's setup, not from the current one, so an entry without a size of
    // its own returns to the template's paper instead of keeping the last choice.
    PageSetup s = m_templateSetup;
    if (const auto size = PaperSize(cbbPaper->currentData().toString()))
        s.paperMm = *size;
    m_layout = std::make_unique<PrintLayout>(m_html, s);
    m_printer.setPageLayout(s.pageLayout());
    // Must follow the new layout and page setting, since the repaint it causes uses both.
    pvPreview->updatePreview();
    lblPages->setText(u"共 %1 页"_s.arg(pageCount()));
}

void TfrmPreview::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // Set before the dialog opens, so that it starts with the paper shown in the preview.
    printer.setPageLayout(m_layout->setup().pageLayout());
    QPrintDialog dialog(&printer, this);
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    if (!m_layout->paint(&printer))
        ShowMessage(u"打印失败，请检查打印机。"_s, this);
}

void TfrmPreview::btnPDFClick()
{
    const QString file = ChoosePdfFile(this, QDir::home().filePath(m_name + u".pdf"_s));
    // The trimmed text serves only this test; the path itself is used as chosen.
    if (file.trimmed().isEmpty())
        return;
    if (!WritePdf(*m_layout, file, m_name))
        ShowMessage(u"PDF文件保存失败：%1"_s.arg(file), this);
}

}  // namespace kalmor::ui
