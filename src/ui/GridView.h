#pragma once
#include <QHeaderView>
#include <QPointer>
#include <functional>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kalmor::ui {

class GridModel;

// The indicator column of every grid (40 pixels): the header "序号", the row numbers from 1, the
// numbers of selected rows in red. Pickers show it plain (no numbers). With check boxes on, each
// row carries a box, and the header corner a box that ticks every row.
class IndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit IndicatorHeader(QTableView *view);

    void setRowNumbers(bool on);
    bool rowNumbers() const { return m_numbers; }
    void setCheckBoxes(bool on);
    bool checkBoxes() const { return m_checks; }

    // What the row's cell shows, and in which colour.
    QString rowText(int row) const;
    QColor rowTextColor(int row) const;
    static QString caption();  // "序号"

    // Decides the state of a row's box (set by the grid).
    std::function<bool(int row)> isChecked;

signals:
    void checkClicked(int row);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QTableView *m_view;
    bool m_numbers = true;
    bool m_checks = false;
};

// The table view of DataGrid. Editable: Enter and Tab move to the next editable cell, past the
// last row into the append row (where the next line is typed), and out of the grid from an append
// row nothing was typed into; Shift+Tab to the previous cell, and out before the first one; Down
// on the last row goes to the append row. Entered by Tab, it opens a cell to type into. Read-only
// (lists, reports): Tab and Shift+Tab leave it. Ctrl+Tab and Ctrl+Shift+Tab leave it in any state
// (KeyNavigation). The grid holding the keyboard is framed in the highlight colour.
// A value the model refuses (its edit hook said no and told why) keeps its editor open with what
// was typed, whichever way the editor was left (Enter, Tab, a click elsewhere): the row stays as
// it was and the operator corrects the value or leaves it with Escape. The refused cell keeps the
// keyboard: a click on another cell goes back to it rather than selecting a cell nothing can be
// typed into while the editor stays open.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    // Also shows the model's append row (GridModel::setAppendRow).
    void setAppendAllowed(bool on);
    bool appendAllowed() const { return m_append; }
    GridModel *gridModel() const;

    // Commits the open editor into its row (the row stays as it is otherwise). False when the
    // model refused the value: the editor stays open with it and takes the focus.
    bool postEdit();
    // Whether the editor's last commit was refused (it is then still open).
    bool isRefused(QWidget *editor) const { return editor && editor == m_refused; }
    // Moves to the next visible editable cell in column order and opens its editor (Enter, Tab);
    // cells the row computes are passed over.
    void moveToNextCell();
    // The same backwards (Shift+Tab), stopping at the first cell of the first row.
    void moveToPreviousCell();
    // Makes the first visible editable cell of the row current and opens its editor.
    void editFirstCell(int row);
    // The keyboard to the control after (before) the grid.
    void leave(bool forward);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The editor open now (set by the delegate), nullptr when none.
    QWidget *activeEditor() const { return m_editor; }
    void setActiveEditor(QWidget *editor, const QModelIndex &cell)
    {
        m_editor = editor;
        m_editorCell = cell;
    }

signals:
    void appendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QModelIndex editableCell(int row, int visual) const;
    // The refused editor, still open, becomes the current cell again and takes the keyboard.
    bool backToRefused();
    // The first editable cell of the row from that column on (step -1: backwards), opened.
    bool focusCell(int row, int fromVisual, int step = 1);

    bool m_append = false;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorCell;
    QPointer<QWidget> m_refused;  // the open editor whose value was refused
    QString m_refusedText;        // what it held then
    bool m_committing = false;
};

// Cell editors: a column's own editor (made for its row), a LookupEdit for lookup columns, a
// plain box for numbers (empty is null). Enter in an editor commits it and moves on.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridView *view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The cell being typed into is framed in the highlight colour, its editor set inside the
    // frame: the eye finds it in any cell, an empty one or a lookup's too.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QWidget *makeEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Commits the editor and, unless the value was refused, closes it and moves to the next
    // cell (the previous one with `back`).
    void commitAndMoveOn(QWidget *editor, bool back = false);
    GridView *m_view;
};

}  // namespace kalmor::ui
