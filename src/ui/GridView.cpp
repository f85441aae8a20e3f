#include "ui/GridView.h"

#include "ui/DateBox.h"
#include "ui/DropDownFrame.h"
#include "ui/GridModel.h"
#include "ui/KeyNavigation.h"
#include "ui/LookupEdit.h"
#include "ui/Messages.h"
#include "ui/TextLimit.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
constexpr int kIndicatorWidth = 40;

QRect checkRect(const QRect &cell)
{
    const int s = 13;
    return QRect(cell.left() + 3, cell.top() + (cell.height() - s) / 2, s, s);
}
}  // namespace

// --- IndicatorHeader

IndicatorHeader::IndicatorHeader(QTableView *view) : QHeaderView(Qt::Vertical, view), m_view(view)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultSectionSize(fontMetrics().height() + 8);
    setFixedWidth(kIndicatorWidth);
    setSectionsClickable(true);
    setHighlightSections(false);
}

void IndicatorHeader::setRowNumbers(bool on)
{
    m_numbers = on;
    viewport()->update();
}

void IndicatorHeader::setCheckBoxes(bool on)
{
    m_checks = on;
    setFixedWidth(on ? kIndicatorWidth + 16 : kIndicatorWidth);
    viewport()->update();
}

QString IndicatorHeader::caption() { return u"序号"_s; }

QString IndicatorHeader::rowText(int row) const
{
    const auto *m = qobject_cast<const GridModel *>(m_view->model());
    if (m && m->isAppendRow(row))
        return QStringLiteral("*");  // the row to type a new one into
    return m_numbers ? QString::number(row + 1) : QString();
}

QColor IndicatorHeader::rowTextColor(int row) const
{
    const bool selected = m_view->model() && m_view->model()->rowCount() > 0 && m_view->selectionModel() &&
                          m_view->selectionModel()->isRowSelected(row, QModelIndex());
    return selected ? QColor(Qt::red) : palette().color(QPalette::WindowText);
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.textAlignment = Qt::AlignCenter;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QRect textRect = rect;
    if (m_checks) {
        QStyleOptionButton box;
        box.rect = checkRect(rect);
        box.state = QStyle::State_Enabled | ((isChecked && isChecked(logicalIndex)) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        textRect.setLeft(box.rect.right() + 2);
    }
    // The label goes through the style, with the row's colour as the header's text colour.
    opt.rect = textRect;
    opt.text = rowText(logicalIndex);
    opt.palette.setColor(QPalette::ButtonText, rowTextColor(logicalIndex));
    opt.palette.setColor(QPalette::WindowText, rowTextColor(logicalIndex));
    style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
}

void IndicatorHeader::mousePressEvent(QMouseEvent *event)
{
    if (m_checks && event->button() == Qt::LeftButton) {
        const int row = logicalIndexAt(event->position().toPoint());
        if (row >= 0) {
            emit checkClicked(row);
            viewport()->update();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

// --- GridView

GridView::GridView(QWidget *parent) : QTableView(parent)
{
    setVerticalHeader(new IndicatorHeader(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSortingEnabled(false);
    setTabKeyNavigation(false);  // read-only until DataGrid::setEditable
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setItemDelegate(new GridDelegate(this));
}

GridModel *GridView::gridModel() const { return qobject_cast<GridModel *>(model()); }

void GridView::setAppendAllowed(bool on)
{
    m_append = on;
    if (GridModel *m = gridModel())
        m->setAppendRow(on);
}

namespace {
QString editorText(QWidget *editor)
{
    const auto *e = qobject_cast<QLineEdit *>(editor);
    return e ? e->text() : QString();
}
}  // namespace

bool GridView::postEdit()
{
    QWidget *editor = m_editor;
    if (!editor || !isEditing())
        return true;
    if (auto *box = qobject_cast<LookupEdit *>(editor))
        box->commitTypedText();
    m_refused = nullptr;  // asked again: the operator hears why once more
    commitData(editor);
    if (!isRefused(editor))
        return true;
    editor->setFocus();
    return false;
}

void GridView::commitData(QWidget *editor)
{
    // A message box of a refusal takes the focus from the editor, which would commit the same
    // value (and show the message) once more: one commit at a time. The value refused last is
    // not committed again until it is changed.
    if (m_committing || (isRefused(editor) && editorText(editor) == m_refusedText))
        return;
    GridModel *m = gridModel();
    if (m)
        m->clearEditRefused();
    m_committing = true;
    QTableView::commitData(editor);
    m_committing = false;
    if (m && m->lastEditRefused()) {
        m_refused = editor;
        m_refusedText = editorText(editor);
        // A row the refused value had started in the append row was taken away again, and
        // removing rows ends the view's editing state: the editor is still open.
        if (state() != EditingState)
            setState(EditingState);
        // What was refused is selected, to be typed over; left by a click on another cell, the
        // cell is the refused one again, with the keyboard, once the click is through.
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->selectAll();
        QTimer::singleShot(0, this, [this] { backToRefused(); });
    } else if (m_refused == editor) {
        m_refused = nullptr;
    }
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused value keeps its editor; Escape (revert) closes it and the row stays as it was.
    if (m_committing || (isRefused(editor) && hint != QAbstractItemDelegate::RevertModelCache))
        return;
    if (m_refused == editor)
        m_refused = nullptr;
    QTableView::closeEditor(editor, hint);
}

bool GridView::backToRefused()
{
    QWidget *editor = m_refused;
    if (!editor || editor != m_editor || !isEditing() || !editor->isVisible())
        return false;
    if (m_editorCell.isValid() && currentIndex() != m_editorCell)
        selectionModel()->setCurrentIndex(m_editorCell,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!editor->hasFocus() && !QApplication::activeModalWidget())
        editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // A refused value's editor is still open (the click's focus change has just committed it,
    // or it was refused before): the click does not move on to another cell.
    if (isRefused(m_editor) && backToRefused()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

QModelIndex GridView::editableCell(int row, int visual) const
{
    GridModel *m = gridModel();
    const int logical = horizontalHeader()->logicalIndex(visual);
    if (!m || logical < 0 || isColumnHidden(logical))
        return {};
    const QModelIndex i = m->index(row, logical);
    return (m->flags(i) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) ? i : QModelIndex();
}

bool GridView::focusCell(int row, int fromVisual, int step)
{
    for (int v = fromVisual; v >= 0 && v < horizontalHeader()->count(); v += step) {
        const QModelIndex cell = editableCell(row, v);
        if (cell.isValid()) {
            setCurrentIndex(cell);
            if (cell.flags() & Qt::ItemIsEditable)
                edit(cell);
            return true;
        }
    }
    return false;
}

void GridView::editFirstCell(int row) { focusCell(row, 0); }

void GridView::leave(bool forward)
{
    // The grid as a whole: the DataGrid around the view, when the view stands for it.
    QWidget *outer = parentWidget();
    FocusPast(outer && outer->focusProxy() == this ? outer : this, forward);
}

void GridView::moveToPreviousCell()
{
    const QModelIndex cur = currentIndex();
    if (!gridModel() || !cur.isValid())
        return leave(false);
    if (focusCell(cur.row(), horizontalHeader()->visualIndex(cur.column()) - 1, -1))
        return;
    for (int r = cur.row() - 1; r >= 0; --r)
        if (focusCell(r, horizontalHeader()->count() - 1, -1))
            return;
    leave(false);  // before the first cell: the control before the grid
}

void GridView::moveToNextCell()
{
    GridModel *m = gridModel();
    if (!m)
        return;
    const QModelIndex cur = currentIndex();
    // The append row holds nothing yet (typing into it makes it a row): an untouched new line is
    // left, never kept as a blank line.
    if (cur.isValid() && m->isAppendRow(cur.row()))
        return leave(true);
    const int row = cur.isValid() ? cur.row() : 0;
    if (focusCell(row, cur.isValid() ? horizontalHeader()->visualIndex(cur.column()) + 1 : 0))
        return;
    for (int r = row + 1; r < m->rows(); ++r)
        if (focusCell(r, 0))
            return;
    // Past the last cell of the last row: the append row, where the next line is typed.
    if (m->showsAppendRow() && focusCell(m->rows(), 0))
        return;
    if (m_append && cur.isValid() && row == m->rows() - 1 && !m->showsAppendRow()) {
        emit appendRequested();
        return;
    }
    leave(true);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    GridModel *m = gridModel();
    const bool editable = m && m->isEditable();
    if (editable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab) &&
        !isEditing() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        moveToNextCell();
        return;
    }
    if (editable && event->key() == Qt::Key_Backtab && !isEditing() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        moveToPreviousCell();
        return;
    }
    // Down on the last row goes to the append row (the view's own move); a grid without one
    // appends a row, but not after a row the user has not typed into.
    if (editable && m_append && !m->showsAppendRow() && event->key() == Qt::Key_Down && !isEditing() &&
        (m->rows() == 0 || currentIndex().row() == m->rows() - 1)) {
        emit appendRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    GridModel *m = gridModel();
    if (!m || isEditing())
        return;
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m->isEditable() && byTab) {
        // Entered by Tab, the grid opens a cell to type into at once: the current one, or the
        // first of the new line (Shift+Tab from below: the last line's last cell).
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && (m->flags(cur) & Qt::ItemIsEditable)) {
            edit(cur);
        } else if (event->reason() == Qt::TabFocusReason || m->rows() == 0) {
            focusCell(m->showsAppendRow() || m->rows() == 0 ? m->rows() : qMax(0, cur.row()), 0);
        } else {
            focusCell(m->rows() - 1, horizontalHeader()->count() - 1, -1);
        }
        return;
    }
    // A grid with rows shows which one the keyboard is on.
    if (!currentIndex().isValid() && m->rows() > 0)
        for (int v = 0; v < horizontalHeader()->count(); ++v)
            if (const int c = horizontalHeader()->logicalIndex(v); c >= 0 && !isColumnHidden(c)) {
                selectionModel()->setCurrentIndex(m->index(0, c), QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
                break;
            }
}

void GridView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The grid holding the keyboard is framed in the highlight colour: seen also when it has no
    // row to show a current cell on.
    if (!hasFocus())
        return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

// --- GridDelegate

GridDelegate::GridDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *w = makeEditor(parent, option, index);
    // A row chosen from a lookup's drop-down (Enter, Tab or a click in the list) goes onto the
    // row at once, and the editing moves on, as Enter does in a plain cell. (The closed editor
    // is deleted later, so this may run inside the drop-down's own event handling.)
    auto *self = const_cast<GridDelegate *>(this);
    if (auto *box = qobject_cast<LookupEdit *>(w))
        connect(box, &LookupEdit::picked, box, [self, box] { self->commitAndMoveOn(box); });
    if (auto *box = qobject_cast<DateBox *>(w))  // a day clicked in the calendar, likewise
        connect(box, &DateBox::picked, box, [self, box] { self->commitAndMoveOn(box); });
    m_view->setActiveEditor(w, index);
    return w;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_view->isEditing() || index != m_view->currentIndex())
        return;
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    editor->setGeometry(editor->geometry().adjusted(2, 2, -2, -2));
}

void GridDelegate::commitAndMoveOn(QWidget *editor, bool back)
{
    if (m_view->activeEditor() != editor || !m_view->isEditing())
        return;
    emit commitData(editor);
    if (m_view->isRefused(editor))
        return;  // the editor stays with the refused value
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (back)
        m_view->moveToPreviousCell();
    else
        m_view->moveToNextCell();
}

QWidget *GridDelegate::makeEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GridModel *m = m_view->gridModel();
    if (!m)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const GridColumn &c = m->columns().at(index.column());
    if (c.editor) {
        QWidget *w = c.editor(parent, index.row());
        if (w)
            return w;
    }
    if (c.lookup) {
        auto *box = new LookupEdit(parent);
        box->setSource(c.lookup, c.lookupDisplay);
        box->setFrame(false);
        return box;
    }
    if (c.isNumeric()) {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *v = new QDoubleValidator(e);
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
        return e;
    }
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *e = qobject_cast<QLineEdit *>(w); e && c.maxLength > 0)
        LimitCharacters(e, c.maxLength);  // typing and pasting stop at the stored column's length
    return w;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    GridModel *m = m_view->gridModel();
    const QVariant v = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<LookupEdit *>(editor)) {
        box->setValue(v);
        box->selectAll();  // the open cell shows it has the keyboard, as a number cell does
        return;
    }
    if (auto *box = qobject_cast<DateBox *>(editor)) {
        if (v.toDate().isValid())  // an empty cell keeps the date its editor offers
            box->setDate(v.toDate());
        box->selectAll();
        return;
    }
    if (m && m->columns().at(index.column()).isNumeric()) {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            e->setText(v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15));
            e->selectAll();
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    GridModel *m = m_view->gridModel();
    // An editor of the append row left empty starts no row.
    if (m && m->isAppendRow(index.row()) && editorText(editor).trimmed().isEmpty())
        return;
    if (auto *box = qobject_cast<LookupEdit *>(editor)) {
        box->commitTypedText();
        if (m && box->holdsUnmatchedText() && !m->columns().at(index.column()).lookupTakesText) {
            // A text that names nothing is no value: the row keeps what it had.
            ShowMessage(u"%1[%2]不存在"_s.arg(m->columns().at(index.column()).caption, box->text().trimmed()),
                        m_view->window());
            m->refuseEdit();
            return;
        }
        model->setData(index, box->value(), Qt::EditRole);
        return;
    }
    if (auto *box = qobject_cast<DateBox *>(editor)) {
        box->commitText();
        if (box->holdsInvalidText()) {
            // Refused as the model refuses a value: said, and the editor kept with the text.
            if (m) {
                ShowMessage(box->refusal(m->columns().at(index.column()).caption), m_view->window());
                m->refuseEdit();
            }
            return;
        }
        model->setData(index, box->date().isValid() ? QVariant(box->date()) : QVariant(), Qt::EditRole);
        return;
    }
    if (m && m->columns().at(index.column()).isNumeric()) {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            const QString t = e->text().trimmed();
            bool ok = false;
            const double d = QLocale::c().toDouble(t, &ok);
            model->setData(index, t.isEmpty() || !ok ? QVariant() : QVariant(d), Qt::EditRole);
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        auto *box = qobject_cast<LookupEdit *>(editor);
        // Tab goes on as Enter does: to the next cell that can be typed into, past the ones the
        // line computes; in an open list it takes the row the arrows moved to first (which moves
        // on), else what was typed is taken as typed.
        if (ke->key() == Qt::Key_Tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!(box && box->chooseRowMovedTo())) {
                if (box)
                    box->hidePopup();
                commitAndMoveOn(editor);
            }
            return true;
        }
        if (ke->key() == Qt::Key_Backtab) {
            if (box)
                box->hidePopup();
            commitAndMoveOn(editor, true);
            return true;
        }
        // The other keys of an open list or calendar (moving in it, Enter, Escape) are the box's;
        // Enter in a lookup list that highlights no row is the cell's.
        if (box ? box->isListKey(ke) : DropDownOpen(editor))
            return false;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (box)
                box->hidePopup();
            commitAndMoveOn(editor);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace kalmor::ui
