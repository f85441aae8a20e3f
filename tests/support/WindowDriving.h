#pragma once
// Driving windows the way the operator does, for the offscreen window tests: keys typed into
// editors, grid cells edited through their editors, lookup boxes typed into and chosen from.
#include <QList>
#include <QString>
#include <Qt>

#include <functional>

class QDialog;
class QMdiArea;
class QWidget;

namespace kalmor::ui {
class DataGrid;
class DocumentWindow;
class LookupEdit;
class SourceChooser;
}  // namespace kalmor::ui

namespace kalmor::test {

// A new window of the class shown on its own: W(nullptr, number), as the document windows and
// lists are made.
template <class W>
W *showNew(const QString &number = QString())
{
    auto *w = new W(nullptr, number);
    w->show();
    return w;
}

// Key presses carrying any text (QTest::keyClicks takes Latin-1 only), one a character.
void typeText(QWidget *w, const QString &text);

// Types a text into a cell: open its editor, type, Enter; the editor Enter opens on the next
// cell is left with Escape. `column` is a column's name or field.
void typeCell(ui::DataGrid *grid, int row, const QString &column, const QString &text);

// A line typed into a document's grid: goods code, quantity and price; an empty quantity or price
// is not typed at all, so the window's own default stands.
struct TypedLine {
    QString code, sl, dj;
};

// Types the lines into the next rows of the grid, each appended as the operator appends it;
// `goodsColumn` is the goods code column (the second grid of an assembly has its own).
void typeLines(ui::DataGrid *grid, const QList<TypedLine> &lines,
               const QString &goodsColumn = QStringLiteral("cxGrid1DBTableView1HPBH"));

// Types into a header lookup box and takes what it finds.
void typeBox(ui::LookupEdit *box, const QString &text);

// The header of a new document as the operator types it: the partner and the warehouse, and the
// second warehouse where the kind has one; an empty name is not typed.
struct TypedHeader {
    QString partner, warehouse, warehouse2;
};

// 新增 in a document window, then its header and lines typed: every test makes a new document
// through its window this one way.
void typeNew(ui::DocumentWindow *w, const TypedHeader &header, const QList<TypedLine> &lines = {});

// Ticks or unticks the "选择" cell (XZ) of a row, as a click on its check box does.
void tick(ui::DataGrid *grid, int row, bool on = true);
bool isTicked(ui::DataGrid *grid, int row);

// Runs 选单 of the window; `answer` gets the chooser as the operator sees it, ticks and presses
// its buttons.
void choose(ui::DocumentWindow *w, const std::function<void(ui::SourceChooser *)> &answer);

// An answer that ticks every offered document and confirms, with or without 追加选单.
std::function<void(ui::SourceChooser *)> takeAll(bool append = false);

// Lets the posted events run: queued closes, deferred deletes, the timers of 0 ms.
void settle();

// A key as the keyboard sends it, to the widget that has the focus, and what it set off run.
void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// The object name of the widget that has the keyboard ("nowhere" when none).
QString focusedName();
// A dialog a window runs modally, shown as the operator sees it: modal, and active itself (not
// through the window it stands over).
void showActive(QDialog *dialog);

// The frame's tabbed MDI area for the time of a test, active, so that windows open as tabs and
// the focus moves as the operator moves it; what is still open when it goes closes, unsaved
// documents dropped (否).
class MdiFrame {
public:
    MdiFrame();
    ~MdiFrame();
    MdiFrame(const MdiFrame &) = delete;
    MdiFrame &operator=(const MdiFrame &) = delete;

    QMdiArea *area() const { return m_area; }
    // The area active again: the offscreen platform hands the activation to a drop-down list
    // shown meanwhile, which a window manager would not.
    void activate();

private:
    QMdiArea *m_area;
};

}  // namespace kalmor::test
