/*
 * Edits a print template as text beside a tree of insertable tags and a page preview. The text is
 * read from the template's path once, in the constructor; from then on the editor's document is
 * the working copy, and its modified flag tells whether closing has to ask. Edits restart a timer,
 * whose timeout renders the text with the print kind and rows into a new page layout, which the
 * preview then paints. A text that doesn't render changes only the error label, so layout and
 * preview go on showing the last good result.
 */
#include "ui/uDesigner.h"

#include "core/db/FileSave.h"
#include "ui/Messages.h"
#include "ui/MoveButtons.h"
#include "ui/PrintTemplate.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {

// Item data holding the text that a double click writes into the template; without it an item is
// only a heading.
constexpr int kInsertRole = Qt::UserRole;

// HTML tags, comments and the template's {{tags}} in their own colours.
class TemplateHighlighter : public QSyntaxHighlighter {
public:
    explicit TemplateHighlighter(QTextDocument *doc) : QSyntaxHighlighter(doc)
    {
        m_tag.setForeground(QColor(0x1a, 0x4f, 0x9c));
        m_field.setForeground(QColor(0xa3, 0x15, 0x15));
        m_field.setFontWeight(QFont::Bold);
        m_section.setForeground(QColor(0x00, 0x7a, 0x3d));
        m_section.setFontWeight(QFont::Bold);
        m_comment.setForeground(QColor(0x80, 0x80, 0x80));
    }

protected:
    // Runs once per line. The passes go from weak to strong, as a later setFormat replaces the
    // earlier one: a {{tag}} inside an HTML attribute keeps its own colour, and everything inside
    // a comment turns grey.
    void highlightBlock(const QString &text) override
    {
        // A letter must follow "<" or "</", so "a < b" and the opening of a comment are not taken
        // for tags.
        static const QRegularExpression tag(u"</?[A-Za-z][^>]*>"_s);
        // Matches {{x}} as well as {{{x}}}. The third character then decides the colour: "#", "/"
        // and "^" mark a section, anything else a field.
        static const QRegularExpression mustache(u"\\{\\{\\{?[^}]*\\}?\\}\\}"_s);
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(m.capturedStart(), m.capturedLength(), m_tag);
        }
        for (auto it = mustache.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QChar kind = m.captured().size() > 2 ? m.captured().at(2) : QChar();
            const bool section = kind == u'#' || kind == u'/' || kind == u'^';
            setFormat(m.capturedStart(), m.capturedLength(), section ? m_section : m_field);
        }
        // <!-- … --> may run over several lines: state 1 means the line starts inside one.
        qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(u"<!--"_s);
        // The state is set on every line, since the next line reads it: 0 unless the loop below
        // finds a comment left open. When a line's state changes, Qt highlights the following line
        // again, so opening or closing a comment recolours the lines after it.
        setCurrentBlockState(0);
        while (start >= 0) {
            const qsizetype end = text.indexOf(u"-->"_s, start);
            if (end < 0) {
                setCurrentBlockState(1);
                setFormat(start, text.size() - start, m_comment);
                break;
            }
            // The 3 is the length of "-->". In "a<!--b-->" start is 1 and end is 6, so 8
            // characters are coloured from position 1, and the search for another comment goes on
            // at 9.
            setFormat(start, end + 3 - start, m_comment);
            start = text.indexOf(u"<!--"_s, end + 3);
        }
    }

private:
    QTextCharFormat m_tag, m_field, m_section, m_comment;
};

// Adds a field below its dataset. The tooltip shows the very text a double click inserts.
QTreeWidgetItem *item(QTreeWidgetItem *parent, const QString &name, const QString &note, const QString &insert)
{
    auto *i = new QTreeWidgetItem(parent, {name, note});
    i->setData(0, kInsertRole, insert);
    i->setToolTip(0, insert);
    return i;
}

}  // namespace

TfrmDesigner::TfrmDesigner(const PrintKind &kind, const DocPrintRows &rows, const QString &templatePath,
                           QWidget *owner)
    : QDialog(owner), m_kind(kind), m_rows(rows), m_path(templatePath), m_printer(QPrinter::HighResolution),
      m_pause(new QTimer(this))
{
    setObjectName(u"frmDesigner"_s);
    setWindowTitle(u"报表设计 - %1"_s.arg(m_kind.caption));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1280, 800);

    btnSave = DialogButton(this, u"btnSave"_s, u"保存"_s);
    btnExit = DialogButton(this, u"btnExit"_s, u"退出"_s);
    auto *path = new QLabel(u"模板文件：%1"_s.arg(m_path), this);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPages = new QLabel(this);
    lblPages->setObjectName(u"lblPages"_s);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnSave);
    bar->addSpacing(12);
    bar->addWidget(path, 1);
    bar->addWidget(lblPages);
    bar->addSpacing(12);
    bar->addWidget(btnExit);

    tvFields = new QTreeWidget(this);
    tvFields->setObjectName(u"tvFields"_s);
    tvFields->setHeaderLabels({u"数据集与字段"_s, u"说明"_s});
    tvFields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvFields->header()->setStretchLastSection(true);
    fillFields();
    auto *hint = new QLabel(u"双击字段，写入模板的光标处"_s, this);
    auto *fieldsPane = new QWidget(this);
    auto *fieldsLay = new QVBoxLayout(fieldsPane);
    fieldsLay->setContentsMargins(0, 0, 0, 0);
    fieldsLay->addWidget(hint);
    fieldsLay->addWidget(tvFields, 1);

    mmoTemplate = new QPlainTextEdit(this);
    mmoTemplate->setObjectName(u"mmoTemplate"_s);
    mmoTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoTemplate->setFont(QFont(u"Noto Sans Mono CJK SC"_s, 10));
    mmoTemplate->setTabStopDistance(4 * mmoTemplate->fontMetrics().horizontalAdvance(u' '));
    // Owned by the document it is given, so it needs no member and no delete.
    new TemplateHighlighter(mmoTemplate->document());
    QFile file(m_path);
    // A file that can't be opened leaves the editor empty.
    if (file.open(QIODevice::ReadOnly))
        mmoTemplate->setPlainText(QString::fromUtf8(file.readAll()));
    // The text as loaded counts as unchanged; done() asks about saving only after a real edit.
    mmoTemplate->document()->setModified(false);
    lblError = new QLabel(this);
    lblError->setObjectName(u"lblError"_s);
    lblError->setStyleSheet(u"color: #b00000"_s);
    lblError->setWordWrap(true);
    lblError->hide();
    auto *editorPane = new QWidget(this);
    auto *editorLay = new QVBoxLayout(editorPane);
    editorLay->setContentsMargins(0, 0, 0, 0);
    editorLay->addWidget(mmoTemplate, 1);
    editorLay->addWidget(lblError);

    m_printer.setFullPage(true);
    pvPreview = new QPrintPreviewWidget(&m_printer, this);
    pvPreview->setObjectName(u"pvPreview"_s);
    // The preview asks for its pages through this signal. Until a template has rendered once there
    // is no layout, and nothing is painted.
    connect(pvPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) {
        if (m_layout)
            m_layout->paint(p);
    });

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(fieldsPane);
    split->addWidget(editorPane);
    split->addWidget(pvPreview);
    split->setSizes({290, 540, 450});

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(split, 1);

    // Single shot and restarted by each change, so the preview is rendered 600 ms after the last
    // edit: changes at 0, 300 and 500 ms give one rendering at 1100 ms.
    m_pause->setSingleShot(true);
    m_pause->setInterval(600);
    connect(m_pause, &QTimer::timeout, this, &TfrmDesigner::refreshPreview);
    // Connected after the file's text was set, so loading it starts no timer; the first preview
    // comes from the direct call below.
    connect(mmoTemplate, &QPlainTextEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { insertField(i); });
    connect(btnSave, &QPushButton::clicked, this, &TfrmDesigner::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    refreshPreview();
}

TfrmDesigner::~TfrmDesigner() = default;

// Builds the tree from the print kind. How a field is written depends on its set: header and line
// fields by alias alone, partner fields and totals with the set's name and a dot before the alias.
void TfrmDesigner::fillFields()
{
    auto dataset = [this](const PrintDataset &ds, const QString &note, const QString &insert) {
        auto *top = new QTreeWidgetItem(tvFields, {ds.name, note});
        top->setData(0, kInsertRole, insert);
        top->setToolTip(0, insert);
        return top;
    };
    QTreeWidgetItem *h = dataset(m_kind.header, u"表头"_s, QString());
    for (const PrintField &f : m_kind.header.fields)
        item(h, f.alias, f.column, u"{{%1}}"_s.arg(f.alias));

    const QString lines = m_kind.lines.name;
    // arg() fills both places, so a line set named L inserts {{#L}} and {{/L}} on two lines,
    // between which the line's fields go.
    QTreeWidgetItem *l = dataset(m_kind.lines, u"明细，每行重复"_s, u"{{#%1}}\n{{/%1}}"_s.arg(lines));
    item(l, kLineNumberAlias, u"行号"_s, u"{{%1}}"_s.arg(kLineNumberAlias));
    for (const PrintField &f : m_kind.lines.fields)
        item(l, f.alias, f.column, u"{{%1}}"_s.arg(f.alias));

    QTreeWidgetItem *p = dataset(m_kind.partner, u"往来单位"_s, QString());
    for (const PrintField &f : m_kind.partner.fields)
        item(p, f.alias, f.column, u"{{%1.%2}}"_s.arg(m_kind.partner.name, f.alias));

    // No insert text is set on this heading or the next, so a double click on them does nothing.
    auto *t = new QTreeWidgetItem(tvFields, {kTotalsName, u"明细的合计"_s});
    const QStringList totals = SummedLineAliases() << u"行数"_s;
    for (const QString &a : totals)
        item(t, a, QString(), u"{{%1.%2}}"_s.arg(kTotalsName, a));

    auto *fn = new QTreeWidgetItem(tvFields, {u"函数"_s, QString()});
    // Inserts a whole sample section around the field 金额, which can be replaced by another one.
    item(fn, kCapitalsFunction, u"人民币大写金额转换函数"_s,
         u"{{#%1}}{{金额}}{{/%1}}"_s.arg(kCapitalsFunction));
    tvFields->expandAll();
}

// Selected text in the editor is replaced. The focus goes back to the editor, so typing goes on
// behind the inserted text.
void TfrmDesigner::insertField(QTreeWidgetItem *i)
{
    const QString text = i ? i->data(0, kInsertRole).toString() : QString();
    if (text.isEmpty())
        return;
    mmoTemplate->insertPlainText(text);
    mmoTemplate->setFocus();
}

int TfrmDesigner::pageCount() const { return m_layout ? m_layout->pageCount() : 0; }

// Also called directly. Stopping the timer first keeps a pending edit from rendering the same text
// a second time.
void TfrmDesigner::refreshPreview()
{
    m_pause->stop();
    const RenderedTemplate filled = RenderPrintTemplate(m_kind, m_rows, mmoTemplate->toPlainText());
    lblError->setVisible(!filled.ok());
    if (!filled.ok()) {
        // The last good preview stays while the text is being fixed.
        lblError->setText(u"模板有误：%1"_s.arg(filled.error));
        return;
    }
    // The new layout has to be in place, and the printer set to its paper, before updatePreview(),
    // which makes the preview ask for its pages and so paints m_layout. The page count comes from
    // the same new layout.
    m_layout = std::make_unique<PrintLayout>(filled.html, PageSetupOf(filled.html));
    m_printer.setPageLayout(m_layout->setup().pageLayout());
    pvPreview->updatePreview();
    lblPages->setText(u"共 %1 页"_s.arg(pageCount()));
}

bool TfrmDesigner::btnSaveClick()
{
    if (!SaveFileWithBackup(m_path, mmoTemplate->toPlainText().toUtf8())) {
        ShowMessage(u"模板保存失败，原来的模板没有改动：%1"_s.arg(m_path), this);
        return false;
    }
    // Cleared only after a successful write; after a failed one done() still asks.
    mmoTemplate->document()->setModified(false);
    return true;
}

// Closing passes through here, whether by btnExit, Esc or the window's close box, since reject()
// ends in done(). Returning without calling the base keeps the dialog open: after a cancelled
// question, or when "yes" was chosen but the save failed. "No" closes and drops the edits.
void TfrmDesigner::done(int r)
{
    if (mmoTemplate->document()->isModified()) {
        switch (Messages().show(this, u"模板已修改，是否保存？"_s, u"报表设计"_s, MsgIcon::Question,
                                MsgButtons::YesNoCancel)) {
        case MsgResult::Yes:
            if (!btnSaveClick())
                return;
            break;
        case MsgResult::No: break;
        default: return;
        }
    }
    QDialog::done(r);
}

}  // namespace kalmor::ui
