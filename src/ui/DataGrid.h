#pragma once
#include "ui/GridColumn.h"

#include <QHash>
#include <QSet>
#include <QWidget>

namespace kalmor::ui {

class GridFooter;
class GridModel;
class GridView;
class IndicatorHeader;

// The grid of every window: a table view over a GridModel, the indicator column "序号" with row
// numbers, an optional footer of counts and sums, the saved column layout, the column dialog.
//
//   auto *grid = new DataGrid("cxGrid1DBTableView1", this);   // the grid view's name (WGMC)
//   grid->setColumns({TextColumn("ID", "ID", 40, false),
//                     TextColumn("CKBH", "仓库编号"), TextColumn("CKMC", "仓库名称", 160)});
//   grid->column("CKBH").footer = FooterKind::Count;   // or set it in the description
//   grid->model()->open("SELECT * FROM CK ORDER BY ID", {});
//   LoadGridLayout(this, grid);      // in the window's constructor, after setColumns
//   SaveGridLayout(this, grid);      // when the window closes
//   ShowColumnSetup(this, grid);     // "配置"
//
// Read-only by default. setEditable(true) lets columns marked editable be edited in place;
// Enter moves on to the next editable cell; with setAppendAllowed(true) an empty append row
// stands below the rows while the grid is editable (typing into it starts a row), and Enter
// past the last cell or Down on the last row appends a row (rowAppended lets the window fill
// its defaults).
// Check-select mode (pickers, exports) puts a box in the indicator of each row and one in the
// header corner that ticks every row; ticks are kept by key value, so they survive a reload.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(const QString &viewName, QWidget *parent = nullptr);

    GridModel *model() const { return m_model; }
    GridView *view() const { return m_view; }
    IndicatorHeader *indicator() const;
    GridFooter *footer() const { return m_footer; }

    // Columns; a column without a name is named after the grid and its field.
    void setColumns(QList<GridColumn> columns);
    int columnCount() const;
    int columnIndex(const QString &nameOrField) const;
    GridColumn &column(const QString &nameOrField);
    // The layout applied to a column (what LoadGridLayout and the column dialog change).
    void setColumnCaption(int column, const QString &caption);
    QString columnCaption(int column) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // Position of a column in the grid (0 = leftmost); moving one shifts the others.
    void setColumnPosition(int column, int position);
    int columnPosition(int column) const;

    void setEditable(bool on);
    bool isEditable() const;
    void setAppendAllowed(bool on);
    void setFooterVisible(bool on);
    // Row numbers in the indicator (true) or a plain indicator (pickers).
    void setRowNumbers(bool on);

    // Current row, -1 when the grid is empty.
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant currentValue(const QString &field) const;
    // Moves to the first row whose field equals the value; false when there is none.
    bool locate(const QString &field, const QVariant &value);
    // Rows selected (highlighted), in row order.
    QList<int> selectedRows() const;

    // Commits the cell being edited into its row (before a save reads the rows). False when the
    // value was refused: its editor stays open with it and has the focus.
    bool postEdit();
    // Appends a row, makes it current and opens the first editable cell; -1 (nothing appended)
    // when the cell being edited holds a refused value.
    int appendRow();

    // --- check-select
    void setCheckSelect(bool on, const QString &keyField = QStringLiteral("ID"));
    bool isCheckSelect() const { return m_checkSelect; }
    bool isChecked(int row) const;
    void setChecked(int row, bool on);
    void setAllChecked(bool on);
    bool allChecked() const;
    // What the tick-all box in the corner shows: every row, none, or some ticked.
    Qt::CheckState headerCheckState() const;
    // Keys of the ticked rows, in row order (rows of the current load only).
    QVariantList checkedKeys() const;
    void clearChecks();

signals:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row, int column);
    void rowAppended(int row);
    void checksChanged();

private:
    QString keyOf(int row) const;
    void installCorner();

    GridModel *m_model;
    GridView *m_view;
    GridFooter *m_footer;
    bool m_checkSelect = false;
    QString m_keyField;
    QSet<QString> m_checked;
    QHash<int, int> m_hiddenWidths;
};

}  // namespace kalmor::ui
