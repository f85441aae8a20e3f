#pragma once
// The template designer "报表设计": the template of a print kind as text, with its tags
// highlighted, the datasets with their fields and the template function beside it (a double
// click writes a field in at the cursor), and the document it was opened for, previewed on its
// pages as the text changes. 保存 replaces the template in one step and keeps the previous one
// as a backup (.bak), so a failed save never leaves a broken template behind.
#include "core/books/DocPrintRows.h"
#include "ui/PrintKind.h"
#include "ui/PrintPages.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalmor::ui {

class TfrmDesigner : public QDialog {
    Q_OBJECT
public:
    TfrmDesigner(const PrintKind &kind, const DocPrintRows &rows, const QString &templatePath, QWidget *owner);
    ~TfrmDesigner() override;

    QPlainTextEdit *mmoTemplate;
    QTreeWidget *tvFields;
    QPrintPreviewWidget *pvPreview;
    QLabel *lblError, *lblPages;
    QPushButton *btnSave, *btnExit;

    // True when the template was written.
    bool btnSaveClick();
    // Renders the text as it stands into the preview (the text's edits do it after a pause).
    void refreshPreview();
    // Writes the text a field item stands for at the cursor.
    void insertField(QTreeWidgetItem *item);
    int pageCount() const;

protected:
    void done(int r) override;

private:
    void fillFields();

    PrintKind m_kind;
    DocPrintRows m_rows;
    QString m_path;
    std::unique_ptr<PrintLayout> m_layout;
    QPrinter m_printer;
    QTimer *m_pause;
};

}  // namespace kalmor::ui
