#pragma once
// The print preview "打印预览": a filled template on its pages, with the paper to choose, and
// from it printing (through the print dialog) or saving as a PDF file.
#include "ui/PrintPages.h"

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPushButton;

namespace kalmor::ui {

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    // name: proposed PDF file name without extension (the document number).
    TfrmPreview(const QString &html, const QString &name, QWidget *owner);
    ~TfrmPreview() override;

    QPrintPreviewWidget *pvPreview;
    QComboBox *cbbPaper;
    QPushButton *btnPrint, *btnPDF, *btnZoomIn, *btnZoomOut, *btnFit, *btnExit;
    QLabel *lblPages;

    int pageCount() const;
    const PrintLayout &layout() const { return *m_layout; }

    void btnPrintClick();
    void btnPDFClick();
    // Chooses the PDF file (a save dialog); tests answer it. Empty: nothing is saved.
    std::function<QString(QWidget *, const QString &proposed)> ChoosePdfFile;

private:
    void paperChanged();

    QString m_html;
    QString m_name;
    PageSetup m_templateSetup;
    std::unique_ptr<PrintLayout> m_layout;
    QPrinter m_printer;
};

// Writes the laid-out pages to a PDF file; false when the file cannot be written.
bool WritePdf(const PrintLayout &layout, const QString &file, const QString &title);

}  // namespace kalmor::ui
