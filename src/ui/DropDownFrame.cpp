/*
 * Shows a frame under its box without taking the focus, and watches the application's mouse
 * presses while it is up. dropUnder installs the application-wide event filter, eventFilter hides
 * the frame on a press elsewhere, and hideEvent takes the filter off and emits closed. m_watching
 * keeps installing and removing paired. The free functions serve the box itself: one looks for a
 * visible frame among its direct children, the other gives it an arrow that follows its read-only
 * state.
 */
#include "ui/DropDownFrame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

DropDownFrame::DropDownFrame(QWidget *box)
    : QFrame(box, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_box(box)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
}

// A frame destroyed while open no longer reaches its own hideEvent, so the filter comes off here.
DropDownFrame::~DropDownFrame()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

void DropDownFrame::dropUnder(QSize size)
{
    QPoint pos = m_box->mapToGlobal(QPoint(0, m_box->height()));
    if (const QScreen *s = m_box->screen()) {
        const QRect r = s->availableGeometry();
        // With the screen's bottom at 1039 and a box 24 high at y 1000, a 200 high frame would end
        // at 1224, so it goes to y 800 instead.
        if (pos.y() + size.height() > r.bottom())
            pos.setY(m_box->mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow; a frame wider than the screen starts at its left edge.
        pos.setX(std::clamp(pos.x(), r.left(), std::max(r.left(), r.right() - size.width())));
    }
    setGeometry(QRect(pos, size));
    if (isVisible())
        return;
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    show();
}

bool DropDownFrame::eventFilter(QObject *obj, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
        // A press outside the frame and its box closes the frame; the press goes on.
        auto *w = qobject_cast<QWidget *>(obj);
        // Presses on the box or its children leave the frame open for the box to handle.
        if (w && isVisible() && w != this && !isAncestorOf(w) && w != m_box && !m_box->isAncestorOf(w))
            hide();
        return false;
    }
    default:
        return false;
    }
}

void DropDownFrame::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    emit closed();
}

namespace {

// Shows the arrow exactly while its box can be edited.
class ArrowFollowsReadOnly : public QObject {
public:
    ArrowFollowsReadOnly(QLineEdit *box, QAction *arrow) : QObject(box), m_box(box), m_arrow(arrow)
    {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ReadOnlyChange)
            m_arrow->setVisible(!m_box->isReadOnly());
        return false;
    }

private:
    QLineEdit *m_box;
    QAction *m_arrow;
};

}  // namespace

bool DropDownOpen(const QWidget *box)
{
    for (const DropDownFrame *d : box->findChildren<DropDownFrame *>(Qt::FindDirectChildrenOnly))
        if (d->isVisible())
            return true;
    return false;
}

QAction *AddDropArrow(QLineEdit *box)
{
    const int side = 12;
    QPixmap pm(side * 2, side * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        QStyleOption opt;
        opt.initFrom(box);
        opt.rect = QRect(0, 0, side, side);
        // The arrow is painted once, so a box disabled at this moment would otherwise keep a
        // greyed one.
        opt.state |= QStyle::State_Enabled;
        box->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, box);
    }
    auto *arrow = box->addAction(QIcon(pm), QLineEdit::TrailingPosition);
    arrow->setObjectName(u"actDrop"_s);
    arrow->setVisible(!box->isReadOnly());
    new ArrowFollowsReadOnly(box, arrow);
    return arrow;
}

}  // namespace kalmor::ui
