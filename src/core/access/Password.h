#pragma once
#include <QString>

namespace kalmor {

// Operator passwords are kept as libsodium password hashes, never as typed.
QString HashPassword(const QString &password);
// An empty or null stored value stands for the empty password.
bool VerifyPassword(const QString &stored, const QString &typed);

}  // namespace kalmor
