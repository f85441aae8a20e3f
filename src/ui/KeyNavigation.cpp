#include "ui/KeyNavigation.h"

#include "ui/DropDownFrame.h"
#include "ui/LookupEdit.h"
#include "ui/MdiHost.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace kalmor::ui {

namespace {

bool isEnter(const QKeyEvent *ke)
{
    return ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
}

// The next control in tab order that can take the focus, as Tab would.
void moveFocusOn(QWidget *from)
{
    for (QWidget *n = from->nextInFocusChain(); n && n != from; n = n->nextInFocusChain()) {
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible() && n->isEnabled() && !n->focusProxy()) {
            n->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// A button Enter presses: a push or tool button, not a check box or radio button.
QAbstractButton *pressable(QObject *obj)
{
    auto *b = qobject_cast<QAbstractButton *>(obj);
    if (!b || qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
        return nullptr;
    return b;
}

class ButtonKeyFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if (!isEnter(ke) || (ke->modifiers() & ~Qt::KeypadModifier))
            return false;
        QAbstractButton *b = pressable(obj);
        if (!b || !b->isVisible())
            return false;
        // A disabled button takes no press, and the Enter goes nowhere else either.
        if (b->isEnabled())
            b->click();
        return true;
    }
};

class EntryKeyFilter : public QObject {
public:
    EntryKeyFilter(QWidget *window, bool f5Closes, bool gridsKeepF5)
        : QObject(window), m_window(window), m_f5Closes(f5Closes), m_gridsKeepF5(gridsKeepF5)
    {
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        auto *w = qobject_cast<QWidget *>(obj);
        if (m_f5Closes && ke->key() == Qt::Key_F5) {
            if (m_gridsKeepF5 && inGrid(w))
                return false;
            CloseWindow(m_window);
            return true;
        }
        if (!isEnter(ke) || !w)
            return false;
        // A key a control left unused reaches its parents too: only the control that has the
        // keyboard moves on, never the form around it (that would jump to the form's first box).
        if (!(w->focusPolicy() & Qt::TabFocus))
            return false;
        // Enter in an open drop-down (a list, a calendar) chooses from it; the box stays. A
        // lookup list highlighting no row has nothing to choose: Enter goes on (and the list
        // closes as the box is left).
        if (auto *box = qobject_cast<LookupEdit *>(w); box ? box->isListKey(ke) : DropDownOpen(w))
            return false;
        // Buttons press (EnterPressesButtons), grids and multi-line editors keep Enter.
        if (pressable(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || inGrid(w))
            return false;
        moveFocusOn(w);
        return true;
    }

    static bool inGrid(QWidget *w)
    {
        for (QWidget *p = w; p; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p))
                return true;
        return false;
    }

    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        for (QWidget *c : w->findChildren<QWidget *>())
            c->installEventFilter(this);
    }

private:
    QWidget *m_window;
    bool m_f5Closes;
    bool m_gridsKeepF5;
};

}  // namespace

void EnterPressesButtons()
{
    static ButtonKeyFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ButtonKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

void InstallEntryKeys(QWidget *window, bool f5Closes, bool gridsKeepF5)
{
    EnterPressesButtons();
    auto *f = new EntryKeyFilter(window, f5Closes, gridsKeepF5);
    f->watch(window);
}

void SetTabChain(const QList<QWidget *> &widgets)
{
    QWidget *prev = nullptr;
    for (QWidget *w : widgets) {
        if (!w || w->isHidden() || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (prev)
            QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

void WhenLeft(QWidget *box, const QFocusEvent *event, std::function<void()> refuse)
{
    const Qt::FocusReason why = event->reason();
    if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason && why != Qt::MouseFocusReason &&
        why != Qt::ShortcutFocusReason && why != Qt::OtherFocusReason)
        return;
    QTimer::singleShot(0, box, [box, refuse = std::move(refuse)] {
        // A dialog opened over the box's window (a picker, a message) has the user now; the
        // dialog the box itself stands in does not count.
        const QWidget *modal = QApplication::activeModalWidget();
        if (!box->hasFocus() && box->isVisible() && (!modal || modal == box->window()) &&
            !QApplication::activePopupWidget())
            refuse();
    });
}

}  // namespace kalmor::ui
