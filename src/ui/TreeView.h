#pragma once
#include "ui/GridColumn.h"

#include <QAbstractItemModel>
#include <QTreeView>
#include <QVector>

class QSqlQuery;

namespace kalmor {
using Params = QVariantList;
}

namespace kalmor::ui {

// Rows of a self-referencing table (ID, PID; 0 on the top level) shown as a tree.
// Rows whose parent is missing, and rows caught in a parent cycle, are shown on the top level,
// so no row is lost and no walk runs forever.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    bool open(const QString &sql, const Params &params = {});
    void loadFrom(QSqlQuery &query);
    void setRows(const QStringList &fields, QVector<QVector<QVariant>> rows);

    int rows() const { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const;
    qint64 idOf(int row) const;
    int rowOfId(qint64 id) const;
    QModelIndex indexOfRow(int row) const;
    int rowOf(const QModelIndex &index) const;

    // Children of a node (its rows, in load order); id 0 gives the top level.
    QVector<int> childRows(qint64 id) const;
    bool hasChildren(qint64 id) const;
    // Every row below a node, depth first; a cycle is walked once.
    QVector<int> descendantRows(qint64 id) const;
    // True when `ancestor` is `id` itself or above it.
    bool isAncestor(qint64 ancestor, qint64 id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void build();

    QList<GridColumn> m_columns;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_idField = -1;
    QVector<int> m_parentRow;            // -1 on the top level
    QVector<QVector<int>> m_children;    // per row
    QVector<int> m_top;
    QVector<int> m_posInParent;
    QHash<qint64, int> m_byId;
};

// A tree over a TreeModel with the tree windows' behaviour: expand all, the current node by id.
//
//   auto *tree = new TreeView(this);
//   tree->model()->setColumns({TextColumn("FLMC", "分类名称", 200)});
//   tree->model()->open("SELECT * FROM HPFL ORDER BY ID", {});
//   tree->expandAll();
//   tree->currentId();  tree->setCurrentId(id);
class TreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent = nullptr);

    TreeModel *model() const { return m_model; }
    // 0 when no node is current.
    qint64 currentId() const;
    bool setCurrentId(qint64 id);
    int currentRow() const;
    QVariant currentValue(const QString &field) const;

signals:
    void currentIdChanged(qint64 id);
    void nodeDoubleClicked(qint64 id);

private:
    TreeModel *m_model;
};

}  // namespace kalmor::ui
