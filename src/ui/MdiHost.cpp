#include "ui/MdiHost.h"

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
}  // namespace

void SetMdiArea(QMdiArea *area) { g_area = area; }
QMdiArea *MdiArea() { return g_area; }

QMdiSubWindow *ShowAsMdiChild(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!g_area) {
        window->show();
        return nullptr;
    }
    QMdiSubWindow *sub = g_area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    QObject::connect(window, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    window->show();
    sub->showMaximized();
    g_area->setActiveSubWindow(sub);
    fixCloseButtons(g_area);
    return sub;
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

}  // namespace kalmor::ui
