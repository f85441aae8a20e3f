#include "ui/LookupEdit.h"

#include "core/db/Dialect.h"

#include "ui/DropDownFrame.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupSource.h"
#include "ui/Messages.h"
#include "ui/NumberFormat.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

// The drop-down's rows: the filtered row numbers of the source, shown through its columns.
class LookupPopupModel : public QAbstractTableModel {
public:
    explicit LookupPopupModel(QObject *parent) : QAbstractTableModel(parent) {}

    void reset(const LookupSource *source, const QList<GridColumn> *columns, const QVector<int> *rows)
    {
        beginResetModel();
        m_source = source;
        m_columns = columns;
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() || !m_columns ? 0 : int(m_columns->size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const GridColumn &c = m_columns->at(index.column());
        if (role == Qt::TextAlignmentRole && c.isNumeric())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return QVariant();
        return FormatCell(m_source->value(m_rows->at(index.row()), c.field), c.format);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role == Qt::DisplayRole && o == Qt::Horizontal && m_columns)
            return m_columns->at(section).caption;
        return QVariant();
    }

private:
    const LookupSource *m_source = nullptr;
    const QList<GridColumn> *m_columns = nullptr;
    const QVector<int> *m_rows = nullptr;
};

LookupEdit::LookupEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &LookupEdit::onTextEdited);
    addDropArrow();
}

void LookupEdit::addDropArrow()
{
    connect(AddDropArrow(this), &QAction::triggered, this, [this] {
        if (isPopupVisible()) {
            hidePopup();
            return;
        }
        setFocus(Qt::MouseFocusReason);
        applyFilter(m_value.isNull() ? text() : QString(), m_mode);
        showPopup();
    });
}

bool LookupEdit::holdsUnmatchedText() const
{
    return m_source && m_value.isNull() && !text().trimmed().isEmpty();
}

bool LookupEdit::refuseUnmatchedText()
{
    if (m_caption.isEmpty() || isReadOnly() || !holdsUnmatchedText())
        return false;
    ShowMessage(u"%1[%2]不存在"_s.arg(m_caption, text().trimmed()), window());
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return true;
}

LookupEdit::~LookupEdit() { delete m_popup; }

void LookupEdit::setSource(std::shared_ptr<LookupSource> source, const QString &displayField,
                           const QList<GridColumn> &dropColumns)
{
    m_source = std::move(source);
    m_display = displayField;
    m_dropColumns = dropColumns.isEmpty() ? QList<GridColumn>{TextColumn(displayField, QString(), 160)} : dropColumns;
    m_lastGeneration = -1;
    clearFilter();
    refreshText();
}

void LookupEdit::setDropHeaderVisible(bool on)
{
    m_headerVisible = on;
    if (m_view)
        m_view->horizontalHeader()->setVisible(on);
}

void LookupEdit::setValue(const QVariant &id) { setValueQuiet(id, false); }

void LookupEdit::setValueQuiet(const QVariant &id, bool emitChosen)
{
    const QVariant v = (id.isNull() || !id.isValid()) ? QVariant() : id;
    const bool changed = !(v == m_value && v.isNull() == m_value.isNull());
    m_value = v;
    refreshText();
    if (changed)
        emit valueChanged(m_value);
    if (emitChosen)
        emit chosen(m_value);
}

void LookupEdit::refreshText()
{
    if (m_source && !m_value.isNull())
        setText(m_source->text(m_value, m_display));
    else if (m_value.isNull() && !hasFocus())
        clear();
}

QStringList LookupEdit::filterFields(FilterMode mode) const
{
    QStringList f;
    for (const GridColumn &c : m_dropColumns)
        if (mode == FilterMode::AllColumns || c.visible)
            f << c.field;
    return f;
}

void LookupEdit::applyFilter(const QString &text, FilterMode mode)
{
    if (!m_source)
        return;
    if (mode == FilterMode::None) {
        clearFilter();
        return;
    }
    const QStringList fields = filterFields(mode);
    const QString needle = LikeFolded(text);
    // A longer text can only keep fewer rows: search only those left by the shorter one.
    const bool narrowing = m_lastGeneration == m_source->generation() && fields == m_lastFields &&
                           !m_lastNeedle.isEmpty() && needle.startsWith(m_lastNeedle);
    QVector<int> rows = m_source->filter(text, fields, narrowing ? &m_rows : nullptr);
    m_rows = std::move(rows);
    m_lastNeedle = needle;
    m_lastFields = fields;
    m_lastGeneration = m_source->generation();
    if (m_model)
        m_model->reset(m_source.get(), &m_dropColumns, &m_rows);
    // The first row of what was typed is offered to Enter; an emptied box offers none.
    highlight(text.trimmed().isEmpty() ? -1 : 0);
}

void LookupEdit::highlight(int filteredRow)
{
    m_movedTo = false;
    if (!m_view)
        return;
    if (filteredRow >= 0 && filteredRow < m_rows.size())
        m_view->setCurrentIndex(m_model->index(filteredRow, 0));
    else
        m_view->setCurrentIndex(QModelIndex());
}

void LookupEdit::clearFilter()
{
    m_rows = m_source ? m_source->filter(QString(), {}) : QVector<int>();
    m_lastNeedle.clear();
    m_lastGeneration = m_source ? m_source->generation() : -1;
    if (m_model)
        m_model->reset(m_source.get(), &m_dropColumns, &m_rows);
}

void LookupEdit::onTextEdited(const QString &text)
{
    if (!m_value.isNull()) {
        m_value = QVariant();
        emit valueChanged(m_value);
    }
    applyFilter(text, m_mode);
    // Only the user's typing edits the text, so the box has the keyboard.
    if (isVisible())
        showPopup();
}

void LookupEdit::ensurePopup()
{
    if (m_popup)
        return;
    // The box keeps the keyboard while the list is open and moves in it with its keys.
    m_popup = new DropDownFrame(this);
    m_view = new QTableView(m_popup);
    m_model = new LookupPopupModel(m_view);
    m_model->reset(m_source.get(), &m_dropColumns, &m_rows);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_view->horizontalHeader()->setVisible(m_headerVisible);
    m_view->setFocusPolicy(Qt::NoFocus);
    for (int c = 0; c < m_dropColumns.size(); ++c) {
        m_view->setColumnWidth(c, m_dropColumns.at(c).width);
        m_view->setColumnHidden(c, !m_dropColumns.at(c).visible);
    }
    auto *lay = new QVBoxLayout(m_popup);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    m_popup->installEventFilter(this);
    connect(m_popup, &DropDownFrame::closed, this, &LookupEdit::clearFilter);  // however it closed
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &i) { chooseFiltered(i.row()); });
}

bool LookupEdit::isPopupVisible() const { return m_popup && m_popup->isVisible(); }

void LookupEdit::showPopup()
{
    // A read-only box is a locked value (the supplier of a receipt a return was made from):
    // its list never opens, so no row can be chosen around the lock.
    if (!m_source || isReadOnly())
        return;
    ensurePopup();
    int w = 2;
    for (int c = 0; c < m_dropColumns.size(); ++c)
        if (m_dropColumns.at(c).visible)
            w += m_dropColumns.at(c).width;
    w = std::max(w + 20, width());
    // As tall as its rows, up to twelve: the two units of a goods do not stand over ten blank rows.
    const int rowH = m_view->verticalHeader()->defaultSectionSize();
    const int shown = std::clamp(int(m_rows.size()), 1, 12);
    const int h = rowH * shown + (m_headerVisible ? m_view->horizontalHeader()->sizeHint().height() : 0) + 4;
    m_popup->dropUnder(QSize(w, h));
    // The box's own row, else the first row of a typed text, else none (an empty box).
    const int cur = m_source->rowOfKey(m_value);
    if (cur >= 0)
        highlight(std::max(int(m_rows.indexOf(cur)), 0));
    else
        highlight(text().trimmed().isEmpty() ? -1 : 0);
}

void LookupEdit::hidePopup()
{
    if (isPopupVisible())
        m_popup->hide();
    // Closing the list clears its filter (the Clear… routines of every box).
    clearFilter();
}

bool LookupEdit::chooseHighlighted()
{
    if (!isPopupVisible() || !m_view->currentIndex().isValid())
        return false;
    chooseFiltered(m_view->currentIndex().row());
    return true;
}

bool LookupEdit::chooseRowMovedTo() { return m_movedTo && chooseHighlighted(); }

void LookupEdit::chooseFiltered(int filteredRow)
{
    if (isReadOnly()) {
        hidePopup();
        return;
    }
    if (filteredRow < 0 || filteredRow >= m_rows.size())
        return;
    const int row = m_rows.at(filteredRow);
    hidePopup();
    chooseSourceRow(row);
    emit picked(m_value);
}

void LookupEdit::chooseSourceRow(int sourceRow)
{
    if (!m_source || sourceRow < 0 || sourceRow >= m_source->rowCount()) {
        setValueQuiet(QVariant(), true);
        return;
    }
    setValueQuiet(m_source->key(sourceRow), true);
    selectAll();
}

void LookupEdit::commitTypedText()
{
    if (!m_source || !m_value.isNull())
        return;
    const QString t = text().trimmed();
    if (t.isEmpty())
        return;
    const QString folded = LikeFolded(t);
    // The row whose field holds exactly the text, when there is one only; -1 otherwise (none,
    // or two to choose from).
    const auto onlyRow = [&](const QStringList &fields) {
        QVector<int> at;
        for (const QString &f : fields)
            if (const int i = m_source->fieldIndex(f); i >= 0)
                at << i;
        int found = -1;
        for (int r = 0; r < m_source->rowCount(); ++r) {
            for (int i : at) {
                if (LikeFolded(m_source->value(r, i).toString()) == folded) {
                    if (found >= 0 && found != r)
                        return -1;
                    found = r;
                }
            }
        }
        return found;
    };
    // The shown name first; then the code (the list's first column) or the mnemonic code, so
    // that "lm" left in the box takes 李明 as the list would have offered him. (Not the other
    // columns: "12" is no name for the unit whose ratio it is.)
    int row = onlyRow({m_display});
    if (row < 0 && m_mode != FilterMode::None && !m_dropColumns.isEmpty())
        row = onlyRow({m_dropColumns.first().field, u"ZJM"_s});
    if (row >= 0)
        chooseSourceRow(row);
}

bool LookupEdit::listKey(QKeyEvent *event)
{
    if (!isPopupVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (event->modifiers() & Qt::AltModifier) {
            hidePopup();  // Alt+Up / Alt+Down close the list as they open it
        } else {
            QApplication::sendEvent(m_view, event);
            m_movedTo = m_view->currentIndex().isValid();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Nothing highlighted (an emptied box): the list closes and the box stays as it is.
        if (!chooseHighlighted())
            hidePopup();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        hidePopup();
        return true;
    default:
        return false;
    }
}

bool LookupEdit::isListKey(const QKeyEvent *event) const
{
    // The keys listKey handles, and Tab, which takes the row moved to. Enter in a list that
    // highlights nothing (an emptied box, a text no row holds) has nothing to choose: it is the
    // window's Enter, which goes on.
    static const QSet<int> keys{Qt::Key_Up,    Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return,
                                Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F4,     Qt::Key_Tab,      Qt::Key_Backtab};
    if (!isPopupVisible() || !keys.contains(event->key()))
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return !enter || m_view->currentIndex().isValid();
}

bool LookupEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isListKey(static_cast<QKeyEvent *>(event))) {
        event->accept();  // the open list's keys are the box's, not a shortcut's
        return true;
    }
    if (event->type() == QEvent::KeyPress && isPopupVisible()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            // Tab takes the row the arrows moved to and goes on, as from any other box; what
            // was typed is then taken as typed (leaving the box).
            if (ke->key() == Qt::Key_Tab)
                chooseRowMovedTo();
            hidePopup();
        }
    }
    return QLineEdit::event(event);
}

void LookupEdit::keyPressEvent(QKeyEvent *event)
{
    if (listKey(event))
        return;
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && alt) ||
        (event->key() == Qt::Key_Down && !isPopupVisible() && m_source)) {
        applyFilter(m_value.isNull() ? text() : QString(), m_mode);
        showPopup();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LookupEdit::focusInEvent(QFocusEvent *event)
{
    if (m_source && m_mode != FilterMode::None)
        m_source->prepare(filterFields(m_mode));
    QLineEdit::focusInEvent(event);
}

void LookupEdit::focusOutEvent(QFocusEvent *event)
{
    // The box keeps the focus while its list is open: losing it (a click elsewhere, another
    // window, a picker) closes the list, and the text left in the box is taken as typed.
    if (isPopupVisible())
        hidePopup();
    commitTypedText();
    QLineEdit::focusOutEvent(event);
    // Left for another box or button of the window: a text that names nothing is refused.
    if (!m_caption.isEmpty() && !isReadOnly() && holdsUnmatchedText())
        WhenLeft(this, event, [this] { refuseUnmatchedText(); });
}

void LookupEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

bool LookupEdit::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == m_popup && event->type() == QEvent::KeyPress) {
        // Keys sent to the list itself are the box's (the box has the keyboard otherwise).
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Tab)
            chooseRowMovedTo();
        else if (!listKey(ke))
            QApplication::sendEvent(this, ke);
        return true;
    }
    return QLineEdit::eventFilter(obj, event);
}

void LookupEdit::hideEvent(QHideEvent *event)
{
    if (isPopupVisible())
        hidePopup();  // a closed cell editor, a hidden window: the list goes with the box
    QLineEdit::hideEvent(event);
}

std::function<QWidget *(QWidget *, int)> LookupCellEditor(std::shared_ptr<LookupSource> source, const QString &display,
                                                          const QList<GridColumn> &drop)
{
    return [source = std::move(source), display, drop](QWidget *parent, int) -> QWidget * {
        auto *box = new LookupEdit(parent);
        box->setSource(source, display, drop);
        box->setFrame(false);
        return box;
    };
}

void FilterDBLookupByText(LookupEdit *box) { box->applyFilter(box->text(), LookupEdit::FilterMode::VisibleColumns); }
void ClearDBLookupFilter(LookupEdit *box) { box->clearFilter(); }
void FilterLookupByText(LookupEdit *box) { box->applyFilter(box->text(), LookupEdit::FilterMode::AllColumns); }
void ClearLookupFilter(LookupEdit *box) { box->clearFilter(); }
void FilterLookupVisibleCols(LookupEdit *box) { box->applyFilter(box->text(), LookupEdit::FilterMode::VisibleColumns); }
void ClearLookupVisibleFilter(LookupEdit *box) { box->clearFilter(); }

}  // namespace kalmor::ui
