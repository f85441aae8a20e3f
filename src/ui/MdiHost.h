#pragma once

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kalmor::ui {

// The frame's MDI area, where every list, document and report window opens as a tab.
void SetMdiArea(QMdiArea *area);
QMdiArea *MdiArea();

// Shows a window as a tab of the frame (or as a window of its own when there is no frame, as in
// tests). The window is deleted when its tab closes.
QMdiSubWindow *ShowAsMdiChild(QWidget *window);

// Brings an open window (or its tab) to the front.
void BringToFront(QWidget *window);

}  // namespace kalmor::ui
