#pragma once
// Windows holding work the operator has not saved (a document being added or edited) are asked
// before they close, whichever way they go: closed by themselves, with the window that opened
// them, or with the program. A window says how it asks:
//
//   SetCloseQuestion(this, [this] { return askToSave(); });   // false keeps it open
//
// GuardClose(window) puts every close of the window through MayClose first (MdiHost does it for
// each window it shows): the windows it opened are asked first, the innermost first, then the
// window itself, each once; one answer that keeps its window open keeps them all open, the
// owner too. The frame's exit asks every open window the same way (MayCloseEveryWindow).
#include <QList>
#include <functional>

class QWidget;

namespace kalmor::ui {

void SetCloseQuestion(QWidget *window, std::function<bool()> ask);
// Every close event of the window passes MayClose; a refused one is ignored.
void GuardClose(QWidget *window);

// Ties a window to the window that opened it (WindowRegistry's SetWindowOwner): it is asked
// when its owner closes.
void RecordWindowOwner(QWidget *window, QWidget *owner);
// The open windows `owner` opened, in the order they were opened.
QList<QWidget *> OwnedWindows(QWidget *owner);

// Asks the windows `window` opened (theirs first) and then `window`; false when one of them is
// to stay open. A window that agreed is not asked again while it goes.
bool MayClose(QWidget *window);
// The same over several windows at once (the program's exit): false when one stays open, and
// then no window is taken as agreed.
bool MayCloseAll(const QList<QWidget *> &windows);
// Lets the windows go without a question (the program ends at once: compaction, restore).
void CloseUnasked(const QList<QWidget *> &windows);

}  // namespace kalmor::ui
