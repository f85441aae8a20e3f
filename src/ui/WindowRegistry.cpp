#include "ui/WindowRegistry.h"

#include <QHash>

namespace kalmor::ui {

namespace {
QHash<QString, WindowFactory> &factories()
{
    static QHash<QString, WindowFactory> f;
    return f;
}
}  // namespace

void RegisterWindow(const QString &className, WindowFactory factory) { factories().insert(className, std::move(factory)); }

bool IsWindowRegistered(const QString &className) { return factories().contains(className); }

QWidget *CreateRegisteredWindow(const QString &className, QWidget *owner)
{
    const auto it = factories().constFind(className);
    return it == factories().constEnd() ? nullptr : (*it)(owner);
}

}  // namespace kalmor::ui
