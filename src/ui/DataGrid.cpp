/*
 * Joins a table model, its view and a totals footer into one grid widget. Model signals drive the
 * repainting of the footer and the corner, while view signals are passed on as the grid's own with
 * plain row and column numbers. Two things are kept here rather than in the view: the widths of
 * hidden columns, by column index, and the ticks, by the text of a row's key field. Ticks
 * therefore follow the key and not the row position. setColumns starts a new layout and comes
 * before the calls that address single columns.
 */
#include "ui/DataGrid.h"

#include "ui/GridFooter.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace kalmor::ui {

namespace {

// Paints the corner of the grid as the indicator's header "序号" (with the tick-all box in
// check-select mode) and turns a click on it into tick-all.
class CornerPainter : public QObject {
public:
    CornerPainter(DataGrid *grid, QAbstractButton *corner) : QObject(corner), m_grid(grid), m_corner(corner) {}

    bool eventFilter(QObject *, QEvent *ev) override
    {
        // Replaces the button's own painting: the empty header section goes first, then the box,
        // then the caption in the space left, so that none covers another.
        if (ev->type() == QEvent::Paint) {
            QPainter p(m_corner);
            QStyleOptionHeader opt;
            opt.initFrom(m_corner);
            opt.rect = m_corner->rect();
            opt.state |= QStyle::State_Raised;
            opt.textAlignment = Qt::AlignCenter;
            m_corner->style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, m_corner);
            QRect textRect = m_corner->rect();
            if (m_grid->isCheckSelect()) {
                QStyleOptionButton box;
                // Centred vertically: a corner 25 high puts the box at (25 - 13) / 2 = 6. Its
                // right edge is 3 + 13 - 1 = 15, so the caption's area begins at 17.
                box.rect = QRect(3, (m_corner->height() - 13) / 2, 13, 13);
                const Qt::CheckState all = m_grid->headerCheckState();
                box.state = QStyle::State_Enabled | (all == Qt::Checked     ? QStyle::State_On
                                                     : all == Qt::Unchecked ? QStyle::State_Off
                                                                            : QStyle::State_NoChange);
                m_corner->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, m_corner);
                textRect.setLeft(box.rect.right() + 2);
            }
            opt.rect = textRect;
            opt.text = IndicatorHeader::caption();
            m_corner->style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, m_corner);
            return true;
        }
        // Taking the press keeps the table's own select-all from running. A partly ticked grid
        // counts as not all ticked, so with 2 of 5 rows ticked a click ticks all 5, and the next
        // click clears them.
        if (ev->type() == QEvent::MouseButtonPress && m_grid->isCheckSelect()) {
            m_grid->setAllChecked(!m_grid->allChecked());
            m_corner->update();
            return true;
        }
        return false;
    }

private:
    DataGrid *m_grid;
    QAbstractButton *m_corner;
};

}  // namespace

DataGrid::DataGrid(const QString &viewName, QWidget *parent)
    : QWidget(parent), m_model(new GridModel(this)), m_view(new GridView(this)), m_footer(nullptr)
{
    // Set before any columns arrive, because setColumns builds default column names from it.
    setObjectName(viewName);
    m_view->setObjectName(viewName + QStringLiteral("View"));
    m_view->setModel(m_model);
    m_footer = new GridFooter(m_view, this);
    m_footer->hide();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view);
    lay->addWidget(m_footer);
    setFocusProxy(m_view);

    // Captures the footer, not the grid: an editor committing while the grid is torn down must
    // not reach into a half-destroyed DataGrid.
    auto refreshFooter = [footer = m_footer] { footer->update(); };
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, refreshFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, refreshFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_footer, refreshFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_footer, refreshFooter);
    connect(m_model, &GridModel::rowAppended, this, &DataGrid::rowAppended);
    // Listeners get -1 when no row is current, for instance after the model was emptied.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, m_view->verticalHeader()->viewport(),
            [this] { m_view->verticalHeader()->viewport()->update(); });
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row(), i.column()); });
    connect(m_view, &GridView::appendRequested, this, [this] { appendRow(); });
    connect(indicator(), &IndicatorHeader::checkClicked, this, [this](int row) { setChecked(row, !isChecked(row)); });
    // The header is given a callback instead of a copy of the ticks, so m_checked stays the one
    // place that holds them.
    indicator()->isChecked = [this](int row) { return isChecked(row); };
    installCorner();
}

// Relies on GridView having an IndicatorHeader as its vertical header; the cast is not checked at
// run time.
IndicatorHeader *DataGrid::indicator() const { return static_cast<IndicatorHeader *>(m_view->verticalHeader()); }

void DataGrid::installCorner()
{
    // Qt offers no accessor for the corner button, so it is found by the class name of Qt's
    // private type. If no child has that name, the grid works on with a plain corner.
    for (QAbstractButton *b : m_view->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (QByteArray(b->metaObject()->className()) == "QTableCornerButton") {
            b->installEventFilter(new CornerPainter(this, b));
            // The tick-all box shows what the rows hold, however they changed.
            const auto repaint = [b] { b->update(); };
            connect(this, &DataGrid::checksChanged, b, repaint);
            connect(m_model, &QAbstractItemModel::modelReset, b, repaint);
            connect(m_model, &QAbstractItemModel::rowsInserted, b, repaint);
            connect(m_model, &QAbstractItemModel::rowsRemoved, b, repaint);
            return;
        }
    }
}

void DataGrid::setColumns(QList<GridColumn> columns)
{
    // A column without a name gets the grid's name plus its field: grid "gd" and field "SL" give
    // "gdSL". This must happen before the model receives the list.
    for (GridColumn &c : columns)
        if (c.name.isEmpty())
            c.name = objectName() + c.field;
    m_model->setColumns(columns);
    // Keyed by column index, so the old widths would land on unrelated columns of the new list.
    m_hiddenWidths.clear();
    bool footer = false;
    for (int c = 0; c < columns.size(); ++c) {
        // The column is shown first because setColumnVisible remembers a width only when the
        // column was visible; hiding it comes last, once the described width is in place.
        m_view->setColumnHidden(c, false);
        m_view->setColumnWidth(c, columns.at(c).width);
        setColumnVisible(c, columns.at(c).visible);
        footer = footer || columns.at(c).footer != FooterKind::None;
    }
    // This overrides an earlier setFooterVisible, so a caller wanting another state sets it after
    // the columns.
    m_footer->setVisible(footer);
}

int DataGrid::columnCount() const { return m_model->columnCount(); }

// All names are tried before any field, so a column named like another column's field wins.
int DataGrid::columnIndex(const QString &nameOrField) const
{
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols.at(c).name.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return c;
    return m_model->columnOfField(nameOrField);
}

GridColumn &DataGrid::column(const QString &nameOrField)
{
    const int c = columnIndex(nameOrField);
    // The column must exist; callers that are unsure ask columnIndex first.
    Q_ASSERT(c >= 0);
    return m_model->column(c);
}

void DataGrid::setColumnCaption(int column, const QString &caption)
{
    m_model->column(column).caption = caption;
    // Writing to the column description signals nothing by itself, so the header has to be told to
    // redraw.
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

QString DataGrid::columnCaption(int column) const { return m_model->columns().at(column).caption; }

void DataGrid::setColumnVisible(int column, bool visible)
{
    // Only the step from visible to hidden saves the width, as a hidden column reports 0. A column
    // 120 wide stores 120; hiding it again changes nothing, and showing it takes the 120 back out.
    if (!visible && isColumnVisible(column))
        m_hiddenWidths.insert(column, m_view->columnWidth(column));
    m_view->setColumnHidden(column, !visible);
    if (visible && m_hiddenWidths.contains(column))
        m_view->setColumnWidth(column, m_hiddenWidths.take(column));
}

bool DataGrid::isColumnVisible(int column) const { return !m_view->isColumnHidden(column); }

// For a hidden column the width is put aside and applied when the column is next shown.
void DataGrid::setColumnWidth(int column, int width)
{
    if (isColumnVisible(column))
        m_view->setColumnWidth(column, width);
    else
        m_hiddenWidths.insert(column, width);
}

int DataGrid::columnWidth(int column) const
{
    // A hidden section reports 0; the layout keeps the width it will have when shown again.
    return isColumnVisible(column) ? m_view->columnWidth(column) : m_hiddenWidths.value(column, m_model->columns().at(column).width);
}

void DataGrid::setColumnPosition(int column, int position)
{
    QHeaderView *h = m_view->horizontalHeader();
    // Out-of-range positions go to the nearest end: with 6 columns, 9 becomes 5. At least one
    // column must exist. The move works on visual positions, hence the translation of the column's
    // index.
    position = std::clamp(position, 0, h->count() - 1);
    h->moveSection(h->visualIndex(column), position);
}

int DataGrid::columnPosition(int column) const { return m_view->horizontalHeader()->visualIndex(column); }

void DataGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    // Typing needs one current cell, while a read-only grid works with whole rows, several at a
    // time.
    m_view->setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // Tab moves between the cells being typed into; a read-only grid is passed by Tab as a whole.
    m_view->setTabKeyNavigation(on);
}

bool DataGrid::isEditable() const { return m_model->isEditable(); }

void DataGrid::setAppendAllowed(bool on) { m_view->setAppendAllowed(on); }

void DataGrid::setFooterVisible(bool on) { m_footer->setVisible(on); }

void DataGrid::setRowNumbers(bool on) { indicator()->setRowNumbers(on); }

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Rows outside the model are ignored, which leaves the current row as it was.
void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    // The current column is kept unless it is hidden; then the column at the left edge of the
    // visible area is used, or column 0 when there is none.
    if (col < 0 || m_view->isColumnHidden(col))
        col = m_view->horizontalHeader()->logicalIndexAt(0);
    if (col < 0)
        col = 0;
    const QModelIndex i = m_model->index(row, col);
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i);
}

QVariant DataGrid::currentValue(const QString &field) const { return m_model->value(currentRow(), field); }

// Compares as text and stops at the first match, so the number 7 finds "7", and a null value finds
// the first empty cell. Without a match the current row stays.
bool DataGrid::locate(const QString &field, const QVariant &value)
{
    const QString want = value.toString();
    for (int r = 0; r < m_model->rows(); ++r) {
        if (m_model->value(r, field).toString() == want) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// Qt reports a row here only when all its columns are selected, which fits the row selection of a
// read-only grid. Sorting is needed because the selection follows the clicks: rows 5 and then 2
// come back as 2, 5.
QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool DataGrid::postEdit() { return m_view->postEdit(); }

int DataGrid::appendRow()
{
    // The open editor is finished first; if that fails, no row is added and the caller gets -1.
    if (!m_view->postEdit())
        return -1;
    const int row = m_model->appendRow();
    setCurrentRow(row);
    m_view->editFirstCell(row);
    return row;
}

// Ticks are compared by this text, so rows sharing a key are ticked and cleared together; the key
// field should be unique.
QString DataGrid::keyOf(int row) const { return m_model->value(row, m_keyField).toString(); }

// Ticks already held are not cleared, so a change of keyField calls for clearChecks as well.
void DataGrid::setCheckSelect(bool on, const QString &keyField)
{
    m_checkSelect = on;
    m_keyField = keyField;
    indicator()->setCheckBoxes(on);
}

bool DataGrid::isChecked(int row) const { return m_checkSelect && m_checked.contains(keyOf(row)); }

void DataGrid::setChecked(int row, bool on)
{
    if (!m_checkSelect || row < 0 || row >= m_model->rows())
        return;
    if (on)
        m_checked.insert(keyOf(row));
    else
        m_checked.remove(keyOf(row));
    m_view->verticalHeader()->viewport()->update();
    emit checksChanged();
}

void DataGrid::setAllChecked(bool on)
{
    if (!m_checkSelect)
        return;
    // Touches only the keys of rows now in the model; ticks held for other keys stay, unlike with
    // clearChecks.
    for (int r = 0; r < m_model->rows(); ++r) {
        if (on)
            m_checked.insert(keyOf(r));
        else
            m_checked.remove(keyOf(r));
    }
    m_view->verticalHeader()->viewport()->update();
    m_view->update();
    emit checksChanged();
}

bool DataGrid::allChecked() const
{
    // An empty grid is not all ticked, although no row speaks against it.
    if (!m_checkSelect || m_model->rows() == 0)
        return false;
    for (int r = 0; r < m_model->rows(); ++r)
        if (!m_checked.contains(keyOf(r)))
            return false;
    return true;
}

Qt::CheckState DataGrid::headerCheckState() const
{
    if (!m_checkSelect || m_model->rows() == 0)
        return Qt::Unchecked;
    int ticked = 0;
    for (int r = 0; r < m_model->rows(); ++r)
        ticked += m_checked.contains(keyOf(r)) ? 1 : 0;
    // Of 5 rows, 0 ticked gives unchecked, 5 checked and 3 the partial state.
    return ticked == 0 ? Qt::Unchecked : ticked == m_model->rows() ? Qt::Checked : Qt::PartiallyChecked;
}

// Walks the rows, so the keys come in row order and as the model's own values rather than text;
// ticks without a row are left out.
QVariantList DataGrid::checkedKeys() const
{
    QVariantList keys;
    for (int r = 0; r < m_model->rows(); ++r)
        if (m_checked.contains(keyOf(r)))
            keys << m_model->value(r, m_keyField);
    return keys;
}

void DataGrid::clearChecks()
{
    m_checked.clear();
    m_view->verticalHeader()->viewport()->update();
    emit checksChanged();
}

}  // namespace kalmor::ui
