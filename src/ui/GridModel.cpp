/*
 * Keeps a grid's rows in memory and serves them to the view through Qt's table model calls.
 * Loading ends in setFields() and one of the setRows() overloads, which hold the rows either
 * packed or as plain vectors; reads go through cell(), which hides the difference, while a write
 * calls unpack() first. A cell typed into arrives at setData(), passes the edit hook or
 * setValue(), and leaves its mark in a row state list that runs parallel to the rows. rows()
 * counts real rows, whereas rowCount() adds the append row when it shows, so code here must choose
 * the right one.
 */
#include "ui/GridModel.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "ui/LookupSource.h"
#include "ui/NumberFormat.h"

#include "ui/QueryRows.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace kalmor::ui {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

// The field index of each column is worked out once here, because data() needs it for every
// painted cell. setFields() works it out again, so columns and fields may be set in either order.
void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_columnField.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnField[c] = fieldIndex(m_columns.at(c).field);
    endResetModel();
}

void GridModel::setEditable(bool on)
{
    if (on == m_editable)
        return;
    // Without an append row the flag changes no row count, so nothing has to be announced to the
    // view.
    if (!m_appendRow) {
        m_editable = on;
        return;
    }
    // The append row comes and goes with the editing.
    const int row = rows();
    // Qt wants the begin call before rowCount() changes and the end call after it. rowCount()
    // depends on m_editable, so the flag flips exactly between the two.
    if (on)
        beginInsertRows({}, row, row);
    else
        beginRemoveRows({}, row, row);
    m_editable = on;
    if (on)
        endInsertRows();
    else
        endRemoveRows();
}

void GridModel::setAppendRow(bool on)
{
    if (on == m_appendRow)
        return;
    // The append row shows only while editing is on; otherwise the setting is just remembered and
    // setEditable() brings the row in later.
    const bool shown = m_editable;
    const int row = rows();
    if (shown)
        on ? beginInsertRows({}, row, row) : beginRemoveRows({}, row, row);
    m_appendRow = on;
    if (shown)
        on ? endInsertRows() : endRemoveRows();
}

int GridModel::columnOfField(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool GridModel::open(const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (!OpenSQL(q, sql, params)) {
        clear();
        return false;
    }
    loadFrom(q);
    return true;
}

void GridModel::loadFrom(QSqlQuery &query)
{
    QueryRows all = ReadAllRows(query);
    setRows(all.fields, std::move(all.rows));
}

// Drops rows, states and removed rows along with the old fields, since all of them are indexed by
// field position or row number. Names are stored in upper case because fieldIndex() upper-cases
// what it looks for and then compares exactly.
void GridModel::setFields(const QStringList &fields)
{
    beginResetModel();
    m_fields.clear();
    for (const QString &f : fields)
        m_fields << f.toUpper();
    m_rows.clear();
    m_packed = PackedRows();
    m_isPacked = false;
    m_state.clear();
    m_removed.clear();
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnField[c] = fieldIndex(m_columns.at(c).field);
    endResetModel();
}

void GridModel::setRows(const QStringList &fields, QVector<QVector<QVariant>> rows)
{
    setFields(fields);
    beginResetModel();
    m_rows = std::move(rows);
    // Short rows are filled up with null values and long ones cut, so cell() can use any field
    // index without checking the row's length.
    for (auto &r : m_rows)
        r.resize(m_fields.size());
    m_state = QVector<RowState>(m_rows.size(), RowState::Unchanged);
    endResetModel();
}

void GridModel::setRows(PackedRows rows)
{
    setFields(rows.fields());
    beginResetModel();
    // The row count is read before the move on the next line empties the argument.
    m_state = QVector<RowState>(rows.rows(), RowState::Unchanged);
    m_packed = std::move(rows);
    m_isPacked = true;
    endResetModel();
}

// Copies the packed values into plain rows so that single cells can be written. Row numbers and
// values stay the same, so the view needs no signal. Call it before touching m_rows, which is
// empty while the rows are packed.
void GridModel::unpack()
{
    if (!m_isPacked)
        return;
    m_rows.resize(m_packed.rows());
    for (int r = 0; r < m_packed.rows(); ++r) {
        m_rows[r].resize(m_fields.size());
        for (int f = 0; f < m_fields.size(); ++f)
            m_rows[r][f] = m_packed.value(r, f);
    }
    m_packed = PackedRows();
    m_isPacked = false;
}

// Fields and columns stay, so rows can be appended again straight away.
void GridModel::clear()
{
    beginResetModel();
    m_packed = PackedRows();
    m_isPacked = false;
    m_rows.clear();
    m_state.clear();
    m_removed.clear();
    endResetModel();
}

int GridModel::fieldIndex(const QString &field) const { return int(m_fields.indexOf(field.toUpper())); }

QVariant GridModel::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || row < 0 || row >= rows())
        return QVariant();
    return cell(row, f);
}

// An Inserted row stays Inserted however often it is changed, so it is still written as a new row.
void GridModel::touch(int row)
{
    if (m_state.at(row) == RowState::Unchanged)
        m_state[row] = RowState::Modified;
}

bool GridModel::setValue(int row, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0 || row < 0 || row >= rows())
        return false;
    unpack();
    QVariant &cell = m_rows[row][f];
    // The null check is separate because a null number can compare equal to 0; without it, typing
    // 0 into an empty cell would be dropped. An unchanged value still returns true, as it was not
    // refused.
    if (cell == value && cell.isNull() == value.isNull())
        return true;
    cell = value;
    touch(row);
    // Several columns may show the same field, so the search does not stop at the first match.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columnField.at(c) == f)
            emit dataChanged(index(row, c), index(row, c));
    emit valueChanged(row, m_fields.at(f));
    return true;
}

int GridModel::appendRow() { return appendRow(QVariantMap()); }

int GridModel::appendRow(const QVariantMap &values)
{
    unpack();
    QVector<QVariant> r(m_fields.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Names that are not among the fields are skipped, and fields not named stay null. These
        // values raise no valueChanged; listeners get rowAppended once the row is in place and can
        // be written to.
        const int f = fieldIndex(it.key());
        if (f >= 0)
            r[f] = it.value();
    }
    const int row = insertRow(std::move(r));
    emit rowAppended(row);
    return row;
}

// Expects unpacked rows, as the new row's number comes from m_rows. With three rows and an append
// row at 3, the new row becomes 3, the view is told of an insertion at 4, and row 3 is repainted
// with its values.
int GridModel::insertRow(QVector<QVariant> values)
{
    const int row = int(m_rows.size());
    if (showsAppendRow()) {
        // The new row takes the append row's place and a fresh append row comes below it, so
        // the view's current cell and open editor stay on the row being typed into.
        beginInsertRows({}, row + 1, row + 1);
        m_rows.append(std::move(values));
        m_state.append(RowState::Inserted);
        endInsertRows();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return row;
    }
    beginInsertRows({}, row, row);
    m_rows.append(std::move(values));
    m_state.append(RowState::Inserted);
    endInsertRows();
    return row;
}

void GridModel::removeRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    unpack();
    // With four rows, removing new row 3 announces the removal of row 4, the old append row, and
    // row 3 is repainted as the empty one. Other rows take the ordinary path below.
    if (showsAppendRow() && row == rows() - 1 && m_state.at(row) == RowState::Inserted) {
        // The last row goes back to being the append row (the undo of insertRow).
        beginRemoveRows({}, row + 1, row + 1);
        m_rows.removeAt(row);
        m_state.removeAt(row);
        endRemoveRows();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return;
    }
    beginRemoveRows({}, row, row);
    // A row that was never stored leaves nothing to delete, so only the others are kept for the
    // window.
    if (m_state.at(row) != RowState::Inserted)
        m_removed.append(m_rows.at(row));
    m_rows.removeAt(row);
    m_state.removeAt(row);
    endRemoveRows();
}

// The field may be unknown, but i must be a valid position in removedRows().
QVariant GridModel::removedValue(int i, const QString &field) const
{
    const int f = fieldIndex(field);
    return f < 0 ? QVariant() : m_removed.at(i).at(f);
}

bool GridModel::hasChanges() const
{
    if (!m_removed.isEmpty())
        return true;
    for (RowState s : m_state)
        if (s != RowState::Unchanged)
            return true;
    return false;
}

// Call it only after the changes have been written: it forgets which rows were new, changed or
// removed.
void GridModel::acceptChanges()
{
    m_state.fill(RowState::Unchanged);
    m_removed.clear();
}

double GridModel::sum(const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return 0;
    if (m_isPacked)
        return m_packed.sum(f);
    double s = 0;
    for (const auto &r : m_rows)
        s += Num(r.at(f));
    return s;
}

QString GridModel::footerText(int column) const
{
    const GridColumn &c = m_columns.at(column);
    switch (c.footer) {
    case FooterKind::None: return QString();
    case FooterKind::Count:
        return c.footerFormat.isEmpty() ? QString::number(rows()) : FormatFloat(c.footerFormat, rows());
    case FooterKind::Sum: {
        const QString fmt = c.footerFormat.isEmpty() ? c.format : c.footerFormat;
        // Rounding to four decimals first keeps binary remainders out of the total: 0.1 + 0.2 is
        // shown as 0.3 even under a longer format.
        return FormatFloat(fmt.isEmpty() ? QStringLiteral("0.####") : fmt, RoundTo(sum(c.field), 4));
    }
    }
    return QString();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows() + (showsAppendRow() ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    const int f = m_columnField.at(index.column());
    const bool appendRow = index.row() >= rows();  // the append row holds nothing yet
    // The order matters: the append row has no row number a compute function could use, a computed
    // column wins over a stored field, and a column whose field is missing reads as null.
    const QVariant v = appendRow ? QVariant() : c.compute ? c.compute(index.row()) : f < 0 ? QVariant() : cell(index.row(), f);
    switch (role) {
    case Qt::DisplayRole:
        if (c.checkBox)
            return QVariant();
        if (c.lookup)
            return c.lookup->text(v, c.lookupDisplay);
        return FormatCell(v, c.format);
    case Qt::EditRole: return v;
    case Qt::BackgroundRole:
        // The lock is asked before the column's own background, so a locked cell looks locked in a
        // coloured column too.
        if (isCellLocked(index.row(), index.column()))
            return QGuiApplication::palette().color(QPalette::Button);
        return c.background.isValid() ? QVariant(c.background) : QVariant();
    case Qt::ForegroundRole:
        return isCellLocked(index.row(), index.column()) ? QVariant(QColor(Qt::black)) : QVariant();
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return QVariant();
        return (!v.isNull() && v.toInt() != 0) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return c.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const GridColumn &c = m_columns.at(index.column());
    if (role == Qt::CheckStateRole && c.checkBox)
        return setValue(index.row(), c.field, value.toInt() == Qt::Checked ? 1 : 0);
    if (role != Qt::EditRole)
        return false;
    // The index stays usable after the append: with three rows the append row is 3, and the real
    // row that replaces it is also 3.
    const bool appended = isAppendRow(index.row());
    if (appended)
        appendRow();
    // With a hook set, the model stores nothing itself; the hook has to call setValue() for what
    // it takes.
    const bool taken = m_editHook ? m_editHook(index.row(), c.field, value) : setValue(index.row(), c.field, value);
    // The view reads this after its commit to decide whether the editor stays open.
    m_editRefused = !taken;
    if (!taken && appended)
        removeRow(index.row());  // a refused value starts no row either
    return taken;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &c = m_columns.at(index.column());
    // A check box column is made checkable and not editable, so no text editor opens on it.
    if (m_editable && c.editable && !isCellLocked(index.row(), index.column()))
        fl |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

// The lock function is also asked about the append row, so it must cope with a row number equal to
// rows().
bool GridModel::isCellLocked(int row, int column) const
{
    return m_cellLock && column >= 0 && column < m_columns.size() && m_cellLock(row, m_columns.at(column).field);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;  // the row number of the indicator column
    return section < m_columns.size() ? m_columns.at(section).caption : QVariant();
}

}  // namespace kalmor::ui
