#include "ui/MdiHost.h"

#include "ui/CloseGuard.h"
#include "ui/KeyNavigation.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kalmor::ui {

namespace {
QPointer<QMdiArea> g_area;

// The navigation tab "导航" is never closed; every other tab keeps its close button.
void fixCloseButtons(QMdiArea *area)
{
    for (QTabBar *bar : area->findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == u"导航"_s) {
                bar->setTabButton(i, QTabBar::RightSide, nullptr);
                bar->setTabButton(i, QTabBar::LeftSide, nullptr);
            }
        }
    }
}
// A tab whose window was closed from inside (its own close(), not the tab's) goes too, instead of
// standing empty.
class TabOfWindow : public QObject {
public:
    TabOfWindow(QMdiSubWindow *sub, QWidget *window) : QObject(sub), m_sub(sub), m_window(window) {}

    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (obj == m_sub && e->type() == QEvent::ChildRemoved &&
            static_cast<QChildEvent *>(e)->child() == m_window) {
            QPointer<QMdiSubWindow> sub(m_sub);
            QMetaObject::invokeMethod(
                m_sub, [sub] { if (sub) sub->close(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMdiSubWindow *m_sub;
    QObject *m_window;
};

}  // namespace

namespace {
void focusInside(QWidget *window);

// The keyboard never rests on the frame around the windows (the tabs, a tab's frame), where no
// key of a window reaches: Qt hands it there when a window becomes active with no control of its
// own chosen (a control it held went away meanwhile). It goes into the active window instead.
void keepFocusInWindows(QWidget *, QWidget *now)
{
    if (!g_area || !now)
        return;
    const bool tabs = qobject_cast<QTabBar *>(now) && now->parentWidget() == g_area;
    const bool frame = qobject_cast<QMdiSubWindow *>(now) && g_area->isAncestorOf(now);
    if (!tabs && !frame)
        return;
    QTimer::singleShot(0, g_area, [] {
        QWidget *f = QApplication::focusWidget();
        QMdiSubWindow *sub = g_area ? g_area->activeSubWindow() : nullptr;
        if (sub && sub->widget() && f && !sub->widget()->isAncestorOf(f) &&
            (f == sub || (qobject_cast<QTabBar *>(f) && f->parentWidget() == g_area)))
            focusInside(sub->widget());
    });
}

// The MDI area takes Ctrl+Tab for itself through a watch on the whole program, set again when
// it is shown: the program's keys are put before it once more each time.
class KeysBeforeTheArea : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            QTimer::singleShot(0, this, [] { KeepKeysFirst(); });
        return false;
    }
};

}  // namespace

void SetMdiArea(QMdiArea *area)
{
    g_area = area;
    static bool watching = false;
    if (area && !watching && qApp) {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, &keepFocusInWindows);
        watching = true;
    }
    if (area) {
        area->installEventFilter(new KeysBeforeTheArea(area));
        KeepKeysFirst();
    }
}

QMdiArea *MdiArea() { return g_area; }

namespace {

// The keyboard inside the window it was given to: the control its own code chose, else its first
// one. Never the tab's frame, where no key of the window (F5, Enter) would reach it.
void focusInside(QWidget *window)
{
    const QWidget *f = QApplication::focusWidget();
    if (f && window->isAncestorOf(f))
        return;
    QWidget *chosen = window->focusWidget();
    if (chosen && chosen != window && chosen->isVisible() && chosen->isEnabled() && chosen->focusPolicy() != Qt::NoFocus)
        chosen->setFocus(Qt::OtherFocusReason);
    else
        FocusFirstControl(window);
}

// A window closed gives the keyboard back to the control that opened it (the navigation's
// button, the list's grid), once that control's tab is the active one again; otherwise the frame
// would put it on whatever came next.
void returnFocusOnClose(QWidget *window, QWidget *opener)
{
    if (!opener || opener == window || window->isAncestorOf(opener))
        return;
    QPointer<QWidget> back(opener);
    QObject::connect(window, &QObject::destroyed, [back] {
        if (!back)
            return;
        QMdiSubWindow *tab = nullptr;
        for (QWidget *p = back->parentWidget(); p && !tab; p = p->parentWidget())
            tab = qobject_cast<QMdiSubWindow *>(p);
        // Once the frame has settled which tab comes to the front (after the tab's own focus
        // handling): the opener's tab, or the opener's own window outside the frame.
        const auto giveBack = [back] {
            QTimer::singleShot(0, [back] {
                if (back && back->isVisible() && back->isEnabled() && !QApplication::activeModalWidget())
                    back->setFocus(Qt::OtherFocusReason);
            });
        };
        if (!tab || !g_area || g_area->activeSubWindow() == tab) {
            giveBack();
            return;
        }
        // The next tab the frame activates decides: the opener's gets its keyboard back, any
        // other keeps its own.
        auto *once = new QObject(g_area);
        QObject::connect(g_area, &QMdiArea::subWindowActivated, once, [once, tab, giveBack](QMdiSubWindow *now) {
            if (!now)
                return;
            if (now == tab)
                giveBack();
            once->deleteLater();
        });
    });
}

}  // namespace

QMdiSubWindow *ShowAsMdiChild(QWidget *window, QWidget *opener)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    GuardClose(window);
    KeepKeysFirst();
    returnFocusOnClose(window, opener ? opener : QApplication::focusWidget());
    if (!g_area) {
        window->show();
        focusInside(window);
        return nullptr;
    }
    QMdiSubWindow *sub = g_area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(new TabOfWindow(sub, window));
    sub->setWindowTitle(window->windowTitle());
    QObject::connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    window->show();
    sub->showMaximized();
    g_area->setActiveSubWindow(sub);
    fixCloseButtons(g_area);
    focusInside(window);
    return sub;
}

bool CloseWindow(QWidget *window)
{
    if (!window)
        return true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub->close();
    return window->close();
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    if (g_area) {
        for (QMdiSubWindow *sub : g_area->subWindowList()) {
            if (sub->widget() == window) {
                g_area->setActiveSubWindow(sub);
                return;
            }
        }
    }
    window->raise();
    window->activateWindow();
}

namespace {
// Tabs of the frame do not receive WindowActivate when the frame switches between them, so the
// sub-window's activation is watched once the window sits in one.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget *window, std::function<void()> activated)
        : QObject(window), m_window(window), m_activated(std::move(activated))
    {
    }

    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() == QEvent::WindowActivate && !m_sub)
            m_activated();
        if (ev->type() == QEvent::Show && !m_sub) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(m_window->parentWidget()); sub && sub->mdiArea()) {
                m_sub = sub;
                connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
                    if (w && w == m_sub)
                        m_activated();
                });
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    QPointer<QMdiSubWindow> m_sub;
    std::function<void()> m_activated;
};
}  // namespace

void WhenActivated(QWidget *window, std::function<void()> activated)
{
    window->installEventFilter(new ActivationWatch(window, std::move(activated)));
}

}  // namespace kalmor::ui
