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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace kalmor::ui {

namespace {

bool isEnter(const QKeyEvent *ke)
{
    return ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
}

// Where the tab order of a control ends: its tab of the frame, or its own window (a dialog).
QWidget *tabRoot(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            return p;
    return w;
}

bool takesTab(const QWidget *w, const QWidget *root)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
           root->isAncestorOf(w);
}

// The focus moved by a key, as Tab moves it: the window shows where it went (a button draws its
// focus frame only after a key moved the focus).
void focusByKey(QWidget *w, Qt::FocusReason why)
{
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    w->setFocus(why);
}

// The next control in tab order that can take the focus, as Tab would.
void moveFocusOn(QWidget *from)
{
    FocusPast(from, true);
}

// The control a key that leaves "the control" leaves: a grid as a whole (its cells and editors
// are inside it), otherwise the focused control itself.
QWidget *leavingControl(QWidget *focus)
{
    QAbstractItemView *view = nullptr;
    for (QWidget *p = focus; p; p = p->parentWidget()) {
        if (p->isWindow())
            break;
        if (auto *v = qobject_cast<QAbstractItemView *>(p))
            view = v;
    }
    if (!view)
        return focus;
    QWidget *outer = view->parentWidget();
    return outer && outer->focusProxy() == view ? outer : view;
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
        // Wherever the keyboard goes (by a key, by a click or because an action put it there, as
        // 保存 puts it on 新增), the control shows it has it: a button draws its focus frame.
        if (ev->type() == QEvent::FocusIn) {
            if (auto *w = qobject_cast<QWidget *>(obj); w && !w->window()->testAttribute(Qt::WA_KeyboardFocusChange))
                w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            return false;
        }
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride)
            return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if (windowKey(obj, ke))
            return true;
        if (ev->type() != QEvent::KeyPress)
            return false;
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

private:
    // Ctrl+Tab and Ctrl+Shift+Tab leave the control (a grid as a whole) for the next or previous
    // one; Ctrl+F6 and Ctrl+Shift+F6 go to the next or previous window of the frame. The key
    // event reaches the focused widget first (and its parents after it), so it is taken there
    // once; its shortcut announcement is taken as well, so that nothing else claims the key.
    bool windowKey(QObject *obj, QKeyEvent *ke)
    {
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool tab = (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
                         (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier));
        const bool f6 = ke->key() == Qt::Key_F6 &&
                        (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier));
        if (!tab && !f6)
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || obj != focus)
            return false;
        if (ke->type() == QEvent::ShortcutOverride) {
            ke->accept();
            return true;
        }
        const bool back = ke->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (tab) {
            FocusPast(leavingControl(focus), !back);
        } else if (QMdiArea *area = MdiArea(); area && !QApplication::activeModalWidget()) {
            back ? area->activatePreviousSubWindow() : area->activateNextSubWindow();
        }
        return true;
    }
};

ButtonKeyFilter *g_keys = nullptr;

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
    if (g_keys || !qApp)
        return;
    g_keys = new ButtonKeyFilter(qApp);
    qApp->installEventFilter(g_keys);
}

void KeepKeysFirst()
{
    EnterPressesButtons();
    if (g_keys)
        qApp->installEventFilter(g_keys);  // installed again, it is asked first
}

void FocusPast(QWidget *container, bool forward)
{
    if (!container)
        return;
    QWidget *root = tabRoot(container);
    const auto inside = [container](const QWidget *w) { return w == container || container->isAncestorOf(w); };
    // From the control inside that has the keyboard: the chain may run through the container's
    // parts in an order of its own.
    QWidget *start = QApplication::focusWidget();
    if (!start || !inside(start))
        start = container;
    for (QWidget *n = forward ? start->nextInFocusChain() : start->previousInFocusChain(); n && n != start;
         n = forward ? n->nextInFocusChain() : n->previousInFocusChain()) {
        if (!inside(n) && takesTab(n, root)) {
            focusByKey(n, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void FocusFirstControl(QWidget *window)
{
    if (!window)
        return;
    for (QWidget *n = window->nextInFocusChain(); n && n != window; n = n->nextInFocusChain()) {
        if (takesTab(n, window)) {
            n->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

namespace {

// A button's key is there only while the button is: a disabled or hidden button leaves its key
// to the control that has the keyboard (F2 opens a grid's cell while 修改 is off).
class KeyFollowsButton : public QObject {
public:
    KeyFollowsButton(QAbstractButton *button, QShortcut *shortcut) : QObject(button), m_shortcut(shortcut)
    {
        button->installEventFilter(this);
        sync(button);
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        switch (ev->type()) {
        case QEvent::EnabledChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            sync(static_cast<QAbstractButton *>(obj));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void sync(const QAbstractButton *b)
    {
        if (m_shortcut)
            m_shortcut->setEnabled(b->isEnabled() && !b->isHidden());
    }
    QPointer<QShortcut> m_shortcut;
};

}  // namespace

void SetButtonKey(QAbstractButton *button, const QKeySequence &key, QWidget *scope)
{
    auto *shortcut = new QShortcut(key, scope ? scope : button->window());
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QPointer<QAbstractButton> b(button);
    QObject::connect(shortcut, &QShortcut::activated, button, [b] {
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    });
    new KeyFollowsButton(button, shortcut);
    button->setProperty("kalmorKey", key.toString(QKeySequence::PortableText));
    const QString said = button->toolTip().isEmpty() ? QString(button->text()).remove(u'&') : button->toolTip();
    button->setToolTip(said + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
}

QKeySequence ButtonKey(const QAbstractButton *button)
{
    return QKeySequence(button->property("kalmorKey").toString(), QKeySequence::PortableText);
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
