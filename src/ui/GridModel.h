#pragma once
#include "ui/GridColumn.h"
#include "ui/PackedRows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <functional>

class QSqlQuery;

namespace kalmor {
using Params = QVariantList;
}

namespace kalmor::ui {

// The rows of a grid held in memory, with the columns the grid shows. One class serves both
// kinds of grid:
//   - a read-only list: open(sql, params) loads the whole result (100,000 rows are a vector of
//     values, never widgets) and the grid shows it;
//   - editable rows in memory (document lines, money rows): appendRow(), setValue(), removeRow();
//     the model remembers which rows are new or changed and which were removed, so the window
//     can write them in one transaction and then acceptChanges().
//
// Fields are the result's column names in upper case; every name lookup ignores case. A view
// column shows `columns()[c].field`; fields without a column are still kept and readable
// (ID, ZDBH, GUID and whatever the window needs).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowState { Unchanged, Inserted, Modified };

    explicit GridModel(QObject *parent = nullptr);

    // --- columns
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int c) { return m_columns[c]; }
    int columnOfField(const QString &field) const;
    void setEditable(bool on);
    bool isEditable() const { return m_editable; }
    // An empty append row below the rows while the model is editable: the row to click or type
    // into to start one more. It is no row of rows()/value(); a value typed into it (setData)
    // appends a real row first (rowAppended, so the window sets its defaults) and then goes into
    // that row, which takes the append row's place; a refused value takes the row away again.
    // (The grid's editors commit nothing into it when they were left empty.)
    void setAppendRow(bool on);
    bool showsAppendRow() const { return m_appendRow && m_editable; }
    bool isAppendRow(int row) const { return showsAppendRow() && row == rows(); }
    // Whether the last value typed into a cell (setData) was refused by the edit hook.
    bool lastEditRefused() const { return m_editRefused; }
    void clearEditRefused() { m_editRefused = false; }
    // An editor's value that never reached the model was refused (a date that does not exist).
    void refuseEdit() { m_editRefused = true; }
    // What the user types into a cell goes through the hook when one is set: it stores what it
    // takes (and what follows from it) itself, and returns false to refuse the value, which
    // leaves the row as it was. Values set in code (setValue) never pass through it.
    using EditHook = std::function<bool(int row, const QString &field, const QVariant &value)>;
    void setEditHook(EditHook hook) { m_editHook = std::move(hook); }
    // Cells a window locks row by row (a unit that documents use, a quantity without a ratio):
    // they are not editable and are painted in the button-face colour with black text.
    using CellLock = std::function<bool(int row, const QString &field)>;
    void setCellLock(CellLock lock) { m_cellLock = std::move(lock); }
    bool isCellLocked(int row, int column) const;

    // --- loading
    // Runs the statement and takes every row; false after the usual message when it fails (the
    // model is then empty).
    bool open(const QString &sql, const Params &params = {});
    void loadFrom(QSqlQuery &query);
    // Sets the fields without rows (an empty document's lines).
    void setFields(const QStringList &fields);
    // Rows from memory, all Unchanged.
    void setRows(const QStringList &fields, QVector<QVector<QVariant>> rows);
    // A large read-only result, held packed (see PackedRows); the first change to a row turns
    // it into plain rows.
    void setRows(PackedRows rows);
    void clear();

    // --- reading and writing rows
    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    int rows() const { return m_isPacked ? m_packed.rows() : int(m_rows.size()); }
    QVariant value(int row, const QString &field) const;
    // Writes a field; emits valueChanged (the window's recalculation hook) when it changed.
    bool setValue(int row, const QString &field, const QVariant &value);
    // Appends an empty row (state Inserted) and emits rowAppended; returns its number.
    int appendRow();
    int appendRow(const QVariantMap &values);
    void removeRow(int row);
    RowState rowState(int row) const { return m_state.at(row); }
    // Rows removed since the last acceptChanges() that were not new: their stored values.
    const QVector<QVector<QVariant>> &removedRows() const { return m_removed; }
    QVariant removedValue(int i, const QString &field) const;
    bool hasChanges() const;
    void acceptChanges();

    // --- footers
    double sum(const QString &field) const;
    QString footerText(int column) const;

    // --- QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void valueChanged(int row, const QString &field);
    void rowAppended(int row);

private:
    void touch(int row);
    int insertRow(QVector<QVariant> values);
    QVariant cell(int row, int f) const { return m_isPacked ? m_packed.value(row, f) : m_rows.at(row).at(f); }
    void unpack();

    QList<GridColumn> m_columns;
    QVector<int> m_columnField;  // field index of each column, -1 when the field is missing
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    PackedRows m_packed;
    bool m_isPacked = false;
    QVector<RowState> m_state;
    QVector<QVector<QVariant>> m_removed;
    bool m_editable = false;
    bool m_appendRow = false;
    bool m_editRefused = false;
    EditHook m_editHook;
    CellLock m_cellLock;
};

}  // namespace kalmor::ui
