/*
 * Keeps one program-wide list of callbacks and runs them in the order they were added, dropping
 * those whose receiver is gone.
 */
#include "ui/SettingsNotice.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace kalmor::ui {

namespace {
struct Listener {
    QPointer<QObject> receiver;
    std::function<void()> heard;
};
QList<Listener> &listeners()
{
    static QList<Listener> l;
    return l;
}
}  // namespace

void WhenSettingsSaved(QObject *receiver, std::function<void()> heard)
{
    listeners().append({receiver, std::move(heard)});
}

void SettingsSaved()
{
    QList<Listener> &all = listeners();
    all.removeIf([](const Listener &l) { return !l.receiver; });
    const QList<Listener> now = all;  // a listener may add another
    // A callback may delete a later receiver, so each is checked again just before its call.
    for (const Listener &l : now)
        if (l.receiver)
            l.heard();
}

}  // namespace kalmor::ui
