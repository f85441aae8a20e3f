#pragma once
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kalmor::ui {

// The frame's MDI area, where every list, document and report window opens as a tab.
void SetMdiArea(QMdiArea *area);
QMdiArea *MdiArea();

// Shows a window as a tab of the frame (or as a window of its own when there is no frame, as in
// tests). The window is deleted when its tab closes, and the tab goes with the window however
// the window is closed. Every close of the window asks first (ui/CloseGuard.h).
// The window opens with the keyboard in it (the control its own code chose, else its first), and
// when it closes the keyboard goes back to `opener` (default: the control that has it now, unless
// that is inside the window already) once the opener's tab is the front one again.
QMdiSubWindow *ShowAsMdiChild(QWidget *window, QWidget *opener = nullptr);

// Closes a window together with its tab (every "退出" and F5): false when it stays open (a
// question answered 取消).
bool CloseWindow(QWidget *window);

// Calls `activated` every time the window becomes the active one: as a tab of the frame (the
// frame's active tab changes to it) or as a window of its own. Lists reopen their shared
// lookups there.
void WhenActivated(QWidget *window, std::function<void()> activated);

// Brings an open window (or its tab) to the front.
void BringToFront(QWidget *window);

}  // namespace kalmor::ui
