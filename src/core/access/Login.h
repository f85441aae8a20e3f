#pragma once
#include <QString>

namespace kalmor {

// Checks an operator's typed password (trimmed) against the stored hash; disabled operators
// never pass. False also when the statement fails (after its message).
bool CheckLogin(int czyId, const QString &typedPassword);

enum class PasswordChange { Changed, WrongOld, Mismatch, Failed };

// Changes an operator's own password: the old one must match exactly, new and confirmation
// (both trimmed) must agree. An empty new password is allowed.
PasswordChange ChangePassword(int czyId, const QString &oldPassword, const QString &newPassword,
                              const QString &confirmation);

// Stores the trimmed password's hash for an operator.
bool StoreOperatorPassword(int czyId, const QString &password);

}  // namespace kalmor
