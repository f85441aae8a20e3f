/*
 * Decides whether windows may close by asking their questions through an event filter. One
 * registry holds the questions, the owner links and the windows that agreed. A close event runs
 * ask over the owned windows and then the window; a refusal anywhere takes back the agreements
 * given in that round.
 */
#include "ui/CloseGuard.h"

#include <QCloseEvent>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace kalmor::ui {

namespace {

struct Registry {
    QHash<QObject *, std::function<bool()>> questions;
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> owners;  // window, its owner
    QSet<QObject *> agreed;  // windows that agreed to go and are going
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Forgets a window once it is gone.
void forgetOnDestroy(QWidget *window)
{
    // Keeps it to one connection per window. The entries must go with the window, since a later
    // one may get the same address and would inherit its question or agreement.
    static QSet<QObject *> watched;
    if (watched.contains(window))
        return;
    watched.insert(window);
    QObject::connect(window, &QObject::destroyed, [window] {
        watched.remove(window);
        registry().questions.remove(window);
        registry().agreed.remove(window);
    });
}

class CloseWatch : public QObject {
public:
    explicit CloseWatch(QWidget *window) : QObject(window), m_window(window) { setObjectName(QStringLiteral("closeWatch")); }

    bool eventFilter(QObject *obj, QEvent *e) override
    {
        // Returning true keeps the event from the window; ignore is needed too, because a close
        // event starts out accepted.
        if (obj == m_window && e->type() == QEvent::Close && !MayClose(m_window)) {
            e->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

// Depth first: if A opened B and B opened C, the order is C, B, A. Marking a window as seen before
// descending ends circular ownership and skips repeats. Only fresh agreements go into answered, so
// earlier ones survive a refusal.
bool ask(QWidget *window, QList<QPointer<QWidget>> &answered, QSet<QWidget *> &seen)
{
    if (seen.contains(window))
        return true;
    seen.insert(window);
    for (QWidget *owned : OwnedWindows(window))
        if (!ask(owned, answered, seen))
            return false;
    Registry &r = registry();
    if (r.agreed.contains(window))
        return true;
    // A window without a question, or with an empty one, agrees silently.
    if (const auto q = r.questions.constFind(window); q != r.questions.constEnd() && *q && !(*q)())
        return false;
    r.agreed.insert(window);
    answered << window;
    return true;
}

}  // namespace

void SetCloseQuestion(QWidget *window, std::function<bool()> question)
{
    registry().questions.insert(window, std::move(question));
    forgetOnDestroy(window);
    GuardClose(window);
}

void GuardClose(QWidget *window)
{
    if (!window || window->findChild<CloseWatch *>(QStringLiteral("closeWatch"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new CloseWatch(window));
    forgetOnDestroy(window);
}

void RecordWindowOwner(QWidget *window, QWidget *owner)
{
    auto &owners = registry().owners;
    owners.removeIf([](const auto &p) { return !p.first || !p.second; });
    owners.append(std::pair<QPointer<QWidget>, QPointer<QWidget>>(window, owner));
}

QList<QWidget *> OwnedWindows(QWidget *owner)
{
    QList<QWidget *> out;
    for (const auto &[window, by] : registry().owners)
        if (window && by == owner)
            out << window;
    return out;
}

bool MayClose(QWidget *window) { return MayCloseAll({window}); }

bool MayCloseAll(const QList<QWidget *> &windows)
{
    QList<QPointer<QWidget>> answered;
    QSet<QWidget *> seen;
    for (QWidget *w : windows) {
        if (w && !ask(w, answered, seen)) {
            // Kept open: the ones that agreed on the way are asked again next time.
            for (const QPointer<QWidget> &a : answered)
                if (a)
                    registry().agreed.remove(a.data());
            return false;
        }
    }
    return true;
}

void CloseUnasked(const QList<QWidget *> &windows)
{
    for (QWidget *w : windows) {
        if (!w)
            continue;
        // Needed here as well, since these windows may never have been guarded and their agreement
        // must still end with them.
        forgetOnDestroy(w);
        registry().agreed.insert(w);
    }
}

}  // namespace kalmor::ui
