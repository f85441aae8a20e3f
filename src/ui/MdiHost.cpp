#include "ui/MdiHost.h"

#include "ui/CloseGuard.h"

#include <QChildEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>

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

void SetMdiArea(QMdiArea *area) { g_area = area; }
QMdiArea *MdiArea() { return g_area; }

QMdiSubWindow *ShowAsMdiChild(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    GuardClose(window);
    if (!g_area) {
        window->show();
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
