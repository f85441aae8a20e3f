/*
 * Loads a flat result set with ID and PID fields and presents it to Qt as a tree. Loading ends in
 * setRows, which stores the rows and has build() derive the parent, child and position tables
 * inside one model reset. A row is known by its load position throughout: each model index carries
 * that number as its internal ID, so indexes and row numbers are good only until the next reset.
 * TreeView wraps the model and translates between current index, row and node ID.
 */
#include "ui/TreeView.h"

#include "core/db/Sql.h"
#include "ui/NumberFormat.h"

#include <QHeaderView>
#include <QSet>
#include "ui/QueryRows.h"

namespace kalmor::ui {

TreeModel::TreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void TreeModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

bool TreeModel::open(const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (!OpenSQL(q, sql, params)) {
        // A failed query empties the tree instead of leaving the rows of the previous one on
        // display.
        setRows(m_fields, {});
        return false;
    }
    loadFrom(q);
    return true;
}

void TreeModel::loadFrom(QSqlQuery &query)
{
    QueryRows all = ReadAllRows(query);
    setRows(all.fields, std::move(all.rows));
}

void TreeModel::setRows(const QStringList &fields, QVector<QVector<QVariant>> rows)
{
    beginResetModel();
    m_fields.clear();
    // Names are held in upper case and value() raises its argument too, so lookups by field ignore
    // case.
    for (const QString &f : fields)
        m_fields << f.toUpper();
    m_rows = std::move(rows);
    build();
    endResetModel();
}

void TreeModel::build()
{
    // Without an ID field idOf gives 0 for each row, and without a PID field each parent is 0.
    // Either way all rows land on the top level.
    m_idField = int(m_fields.indexOf(QStringLiteral("ID")));
    const int pidField = int(m_fields.indexOf(QStringLiteral("PID")));
    const int n = int(m_rows.size());
    m_byId.clear();
    // The whole map is filled before parents are looked up, so a child may be loaded before its
    // parent. Of rows sharing an ID, the last one is found.
    for (int r = 0; r < n; ++r)
        m_byId.insert(idOf(r), r);
    m_parentRow = QVector<int>(n, -1);
    for (int r = 0; r < n; ++r) {
        const qint64 pid = pidField < 0 ? 0 : m_rows.at(r).at(pidField).toLongLong();
        const int p = pid == 0 ? -1 : m_byId.value(pid, -1);
        // A row that names itself as parent is put on the top level here, before the search for
        // longer cycles.
        m_parentRow[r] = p == r ? -1 : p;
    }
    // A row whose parents lead back to itself never reaches the top: the first row of each such
    // cycle (in load order) is put on the top level instead.
    QVector<int> state(n, 0);  // 0 unknown, 1 on the current path, 2 reaches the top
    // Example: row 0 is under 1, 1 under 2 and 2 under 1. The walk from 0 gives the path 0, 1, 2
    // and meets 1 again. The cycle is the path from 1 on, its smallest row is 1, so 1 moves to the
    // top with 2 below it, and 0 stays under 1.
    for (int r = 0; r < n; ++r) {
        QVector<int> path;
        int cur = r;
        while (cur >= 0 && state.at(cur) == 0) {
            state[cur] = 1;
            path.append(cur);
            cur = m_parentRow.at(cur);
        }
        if (cur >= 0 && state.at(cur) == 1) {
            // cur is on this path: a cycle. Cut it at its first member in load order.
            int first = cur;
            for (int i = int(path.indexOf(cur)); i < path.size(); ++i)
                first = std::min(first, path.at(i));
            m_parentRow[first] = -1;
        }
        // Marking the whole path as done lets later walks stop there, so each row is followed only
        // once.
        for (int p : path)
            state[p] = 2;
    }
    m_children = QVector<QVector<int>>(n);
    m_top.clear();
    m_posInParent = QVector<int>(n, 0);
    // Going through the rows in load order keeps siblings in that order. The position stored is
    // the index just before the append, which indexOfRow needs as the Qt row.
    for (int r = 0; r < n; ++r) {
        QVector<int> &list = m_parentRow.at(r) < 0 ? m_top : m_children[m_parentRow.at(r)];
        m_posInParent[r] = int(list.size());
        list.append(r);
    }
}

QVariant TreeModel::value(int row, const QString &field) const
{
    const int f = int(m_fields.indexOf(field.toUpper()));
    return f < 0 || row < 0 || row >= m_rows.size() ? QVariant() : m_rows.at(row).at(f);
}

qint64 TreeModel::idOf(int row) const
{
    return m_idField < 0 || row < 0 || row >= m_rows.size() ? 0 : m_rows.at(row).at(m_idField).toLongLong();
}

int TreeModel::rowOfId(qint64 id) const { return m_byId.value(id, -1); }

QModelIndex TreeModel::indexOfRow(int row) const
{
    // The Qt row is the place among the siblings, while the internal ID holds the load position
    // that rowOf reads back.
    return row < 0 || row >= m_rows.size() ? QModelIndex() : createIndex(m_posInParent.at(row), 0, quintptr(row));
}

int TreeModel::rowOf(const QModelIndex &index) const { return index.isValid() ? int(index.internalId()) : -1; }

QVector<int> TreeModel::childRows(qint64 id) const
{
    if (id == 0)
        return m_top;
    const int r = rowOfId(id);
    return r < 0 ? QVector<int>() : m_children.at(r);
}

bool TreeModel::hasChildren(qint64 id) const { return !childRows(id).isEmpty(); }

QVector<int> TreeModel::descendantRows(qint64 id) const
{
    QVector<int> out;
    QSet<int> seen;
    QVector<int> stack = childRows(id);
    // The stack is taken from its end, so siblings go on in reverse to come off in load order. For
    // top-level nodes A and B with A1 under A, id 0 gives A, A1, B.
    std::reverse(stack.begin(), stack.end());
    while (!stack.isEmpty()) {
        const int r = stack.takeLast();
        if (seen.contains(r))
            continue;
        seen.insert(r);
        out.append(r);
        const QVector<int> &kids = m_children.at(r);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.append(*it);
    }
    return out;
}

bool TreeModel::isAncestor(qint64 ancestor, qint64 id) const
{
    QSet<int> seen;
    // The walk starts at the node itself, so a node counts as its own ancestor. An unknown id
    // gives false.
    for (int r = rowOfId(id); r >= 0 && !seen.contains(r); r = m_parentRow.at(r)) {
        if (idOf(r) == ancestor)
            return true;
        seen.insert(r);
    }
    return false;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const QVector<int> &list = parent.isValid() ? m_children.at(rowOf(parent)) : m_top;
    if (row < 0 || row >= list.size() || column < 0 || column >= m_columns.size())
        return {};
    return createIndex(row, column, quintptr(list.at(row)));
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOfRow(m_parentRow.at(rowOf(child)));
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    // Only cells of the first column have children, as Qt expects of a tree model.
    return parent.column() == 0 ? int(m_children.at(rowOf(parent)).size()) : 0;
}

int TreeModel::columnCount(const QModelIndex &) const { return int(m_columns.size()); }

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    return FormatCell(value(rowOf(index), c.field), c.format);
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).caption;
    return QVariant();
}

TreeView::TreeView(QWidget *parent) : QTreeView(parent), m_model(new TreeModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { emit currentIdChanged(m_model->idOf(m_model->rowOf(cur))); });
    connect(this, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &i) { emit nodeDoubleClicked(m_model->idOf(m_model->rowOf(i))); });
    // A reset can rebuild the header, so widths and hidden columns are applied again each time.
    // Being connected after setModel, this runs after the view's own reset handling.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < m_model->columns().size(); ++c) {
            setColumnWidth(c, m_model->columns().at(c).width);
            setColumnHidden(c, !m_model->columns().at(c).visible);
        }
    });
}

qint64 TreeView::currentId() const { return m_model->idOf(currentRow()); }

int TreeView::currentRow() const { return m_model->rowOf(currentIndex()); }

bool TreeView::setCurrentId(qint64 id)
{
    // An unknown id becomes row -1 and then an invalid index, so the current node stays as it was.
    const QModelIndex i = m_model->indexOfRow(m_model->rowOfId(id));
    if (!i.isValid())
        return false;
    setCurrentIndex(i);
    scrollTo(i);
    return true;
}

QVariant TreeView::currentValue(const QString &field) const { return m_model->value(currentRow(), field); }

}  // namespace kalmor::ui
