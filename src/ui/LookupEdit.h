#pragma once
#include "ui/GridColumn.h"

#include <QLineEdit>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>

class QTableView;

namespace kalmor::ui {

class DropDownFrame;
class LookupSource;
class LookupPopupModel;

// A box bound to an id that shows a name, with a drop-down grid of the lookup rows filtered as
// the user types (substring, over the drop-down's columns, the case of A-Z ignored as the
// reports' filters ignore it: LikeFolded).
//
//   auto *box = new LookupEdit(this);
//   box->setObjectName("cbbDWID");
//   box->setSource(LookupSource::shared("WLDW"), "DWMC",
//                  {TextColumn("DWBH", "单位编号"), TextColumn("DWMC", "单位名称"), TextColumn("ZJM", "助记码")});
//   box->setValue(id);                          // shows the name of that id
//   connect(box, &LookupEdit::valueChanged, ...);
//   connect(box, &LookupEdit::doubleClicked, ...);   // open the picker
//
// Keyboard: typing filters and opens the list with its first row highlighted; Down / F4 /
// Alt+Down open it; Up, Down, PageUp, PageDown move in it; Enter chooses the highlighted row; Tab
// chooses the row the arrows moved to and goes on; Escape closes it; the arrow at the right opens
// and closes it with the mouse. The list of an emptied box highlights no row, so an emptied box
// stays empty. The box keeps the focus while its list is open; a click outside both closes the
// list and still does what it aimed at. A row is only ever chosen by the user (Enter, a click,
// Tab after the arrows) or by a text that is exactly one row's code, name or mnemonic code:
// leaving the box with such a text chooses that row; an empty text clears the id; any other
// text leaves no id (free typing), so a filter built from value() only ever sees chosen ids. A
// box given a caption (the header boxes of documents, the filter boxes of reports, the boxes of
// add/edit dialogs) says so when it is left holding such a text: "盘点人[张三]不存在", and takes
// the focus back.
// Inside a grid the same widget is the cell editor of lookup columns.
class LookupEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
public:
    // Which columns the typed text is looked for in.
    enum class FilterMode {
        None,            // the list is not filtered
        VisibleColumns,  // the visible drop-down columns (document boxes, report filters)
        AllColumns       // every drop-down column, hidden ones too (filter boxes of lists)
    };

    explicit LookupEdit(QWidget *parent = nullptr);
    ~LookupEdit() override;

    void setSource(std::shared_ptr<LookupSource> source, const QString &displayField,
                   const QList<GridColumn> &dropColumns = {});
    std::shared_ptr<LookupSource> source() const { return m_source; }
    void setFilterMode(FilterMode mode) { m_mode = mode; }
    FilterMode filterMode() const { return m_mode; }
    // Shows the column captions above the drop-down rows.
    void setDropHeaderVisible(bool on);
    // What the box is called in its refusal ("盘点人"); empty: it refuses nothing.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    // The box holds typed text that names no row (no id).
    bool holdsUnmatchedText() const;
    // When it does and the box has a caption: "…[text]不存在", the focus back in the box with the
    // text selected, and true. Windows ask it before they save or query.
    bool refuseUnmatchedText();

    QVariant value() const { return m_value; }
    void setValue(const QVariant &id);
    // Shows the source's current text for the id again (after the source was reloaded).
    void refreshText();

    // Filtering (what the named routines below call).
    void applyFilter(const QString &text, FilterMode mode);
    void clearFilter();
    const QVector<int> &filteredRows() const { return m_rows; }

    bool isPopupVisible() const;
    // A key the open list takes for itself (grids and windows leave it to the box); not Enter
    // while the list highlights no row.
    bool isListKey(const QKeyEvent *event) const;
    void showPopup();
    void hidePopup();
    // Chooses the row highlighted in the open list (as Enter does); false when the list is
    // closed or highlights no row.
    bool chooseHighlighted();
    // Chooses the highlighted row only when the user moved to it with the keys (as Tab does): a
    // row highlighted because it came first is no choice.
    bool chooseRowMovedTo();
    // Chooses a row of the source (not of the filtered list); -1 clears.
    void chooseSourceRow(int sourceRow);
    // Resolves a typed text as leaving the box does (see the class comment).
    void commitTypedText();

    QTableView *popupView() const { return m_view; }

signals:
    void valueChanged(const QVariant &id);
    // A row was chosen from the list (Enter, click) or by a typed name.
    void chosen(const QVariant &id);
    // A row was chosen from the drop-down list itself (Enter, Tab, click), not by a typed name.
    void picked(const QVariant &id);
    void doubleClicked();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    void onTextEdited(const QString &text);
    // A key of the open list (moving in it, choosing, closing); true when it was one.
    bool listKey(QKeyEvent *event);
    void chooseFiltered(int filteredRow);
    // Highlights the row of the filtered list (none: -1) as the list's own choice.
    void highlight(int filteredRow);
    QStringList filterFields(FilterMode mode) const;
    void ensurePopup();
    void setValueQuiet(const QVariant &id, bool emitChosen);
    void addDropArrow();

    std::shared_ptr<LookupSource> m_source;
    QString m_display;
    QList<GridColumn> m_dropColumns;
    FilterMode m_mode = FilterMode::VisibleColumns;
    QVariant m_value;
    QVector<int> m_rows;
    QString m_lastNeedle;
    QStringList m_lastFields;
    int m_lastGeneration = -1;
    bool m_movedTo = false;  // the user moved the highlight with the keys since the list changed
    bool m_headerVisible = true;
    QString m_caption;
    DropDownFrame *m_popup = nullptr;
    QTableView *m_view = nullptr;
    LookupPopupModel *m_model = nullptr;
};

// The cell editor of a lookup column whose drop-down shows these columns under their captions
// (GridColumn::editor); the cell shows and keeps `display`.
std::function<QWidget *(QWidget *parent, int row)> LookupCellEditor(std::shared_ptr<LookupSource> source,
                                                                     const QString &display,
                                                                     const QList<GridColumn> &drop);

// The routines every window wires to its lookup boxes: filter the drop-down by the box's text
// while typing, clear the filter when the list closes.
// Document grids and header boxes: over the visible drop-down columns.
void FilterDBLookupByText(LookupEdit *box);
void ClearDBLookupFilter(LookupEdit *box);
// Filter boxes of document and list windows: over every drop-down column, hidden ones too.
void FilterLookupByText(LookupEdit *box);
void ClearLookupFilter(LookupEdit *box);
// Filter boxes of report windows: over the visible drop-down columns.
void FilterLookupVisibleCols(LookupEdit *box);
void ClearLookupVisibleFilter(LookupEdit *box);

}  // namespace kalmor::ui
