#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace kalmor::ui {

// Windows are made by name, so the navigation window (and any window that opens another)
// needs no link to the folder that holds it. Each folder registers its windows at start-up.
using WindowFactory = std::function<QWidget *(QWidget *owner)>;

void RegisterWindow(const QString &className, WindowFactory factory);
bool IsWindowRegistered(const QString &className);
// A new instance, or nullptr when nothing registered that name.
QWidget *CreateRegisteredWindow(const QString &className, QWidget *owner);

}  // namespace kalmor::ui
