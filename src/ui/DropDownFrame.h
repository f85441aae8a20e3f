#pragma once
#include <QFrame>

class QAction;
class QLineEdit;

namespace kalmor::ui {

// The drop-down of a box (the lookup list, the date box's calendar): a window of its own under
// the box that never takes the keyboard, the activation or the mouse grab. The box keeps the
// focus while it is open, so a grid keeps its cell editor, an input method keeps writing into the
// box, and the box passes its keys on (arrows, Enter, Escape); a press anywhere outside the
// drop-down and its box closes it and still goes where it was aimed (a popup window would eat
// that click). It is the box's child, so a modal dialog holding the box does not block it.
//
//   m_drop = new DropDownFrame(this);            // this: the box
//   ... lay out the list or calendar inside m_drop ...
//   m_drop->dropUnder(QSize(w, h));              // shows it under the box
//   m_drop->hide();                              // closes it
//   connect(m_drop, &DropDownFrame::closed, ...); // however it closed
class DropDownFrame : public QFrame {
    Q_OBJECT
public:
    explicit DropDownFrame(QWidget *box);
    ~DropDownFrame() override;

    // Shows the frame in that size under the box (above it when the screen ends below), kept
    // on the screen.
    void dropUnder(QSize size);

signals:
    void closed();

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_box;
    bool m_watching = false;
};

// Whether the box's drop-down is open: its keys (Enter, Escape, arrows) are then the box's, not
// the window's or the grid's.
bool DropDownOpen(const QWidget *box);

// The arrow at the right end of a box that opens and closes its drop-down ("actDrop"): the
// style's own arrow, as a combo box draws it; hidden while the box is read-only, where the box
// shows its value as a label does.
QAction *AddDropArrow(QLineEdit *box);

}  // namespace kalmor::ui
