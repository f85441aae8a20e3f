#include "ui/KeyNavigation.h"

#include "ui/DropDownFrame.h"
#include "ui/MdiHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kalmor::ui {

namespace {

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
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        // Enter in an open drop-down (a list, a calendar) chooses from it; the box stays.
        if (w && DropDownOpen(w))
            return false;
        // Buttons press, grids and multi-line editors keep Enter for themselves.
        if (!w || qobject_cast<QAbstractButton *>(w) || qobject_cast<QTextEdit *>(w) ||
            qobject_cast<QPlainTextEdit *>(w) || inGrid(w))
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

void InstallEntryKeys(QWidget *window, bool f5Closes, bool gridsKeepF5)
{
    auto *f = new EntryKeyFilter(window, f5Closes, gridsKeepF5);
    f->watch(window);
}

void WhenLeft(QWidget *box, const QFocusEvent *event, std::function<void()> refuse)
{
    const Qt::FocusReason why = event->reason();
    if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason && why != Qt::MouseFocusReason &&
        why != Qt::ShortcutFocusReason && why != Qt::OtherFocusReason)
        return;
    QTimer::singleShot(0, box, [box, refuse = std::move(refuse)] {
        if (!box->hasFocus() && box->isVisible() && !QApplication::activeModalWidget() &&
            !QApplication::activePopupWidget())
            refuse();
    });
}

}  // namespace kalmor::ui
