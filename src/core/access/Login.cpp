/*
 * Checks, stores and changes operator passwords, which are kept in the MM column of CZY. A
 * file-local lookup fetches the stored value, VerifyPassword compares it with the typed text, and
 * both a direct store and a successful change end in the same UPDATE. Typed text is trimmed before
 * it is hashed or verified, so outer spaces make no difference at login.
 */
#include "core/access/Login.h"

#include "core/access/Password.h"
#include "core/db/Sql.h"

namespace kalmor {

namespace {
bool storedPassword(int czyId, bool activeOnly, QString *mm)
{
    QSqlQuery q;
    const QString sql = activeOnly ? QStringLiteral("SELECT MM FROM CZY WHERE ID=? AND TY=0")
                                   : QStringLiteral("SELECT MM FROM CZY WHERE ID=?");
    if (!OpenSQL(q, sql, {czyId}) || !q.next())
        return false;
    *mm = q.value(0).toString();
    return true;
}
}  // namespace

bool CheckLogin(int czyId, const QString &typedPassword)
{
    QString mm;
    return storedPassword(czyId, true, &mm) && VerifyPassword(mm, typedPassword.trimmed());
}

bool StoreOperatorPassword(int czyId, const QString &password)
{
    const QString hash = HashPassword(password.trimmed());
    // An empty hash means hashing failed. Writing it would leave MM empty, which VerifyPassword
    // accepts as the empty password.
    if (hash.isEmpty())
        return false;
    return ExecSQLText(QStringLiteral("UPDATE CZY SET MM=? WHERE ID=?"), {hash, czyId});
}

PasswordChange ChangePassword(int czyId, const QString &oldPassword, const QString &newPassword,
                              const QString &confirmation)
{
    QString mm;
    // TY plays no part in this lookup, unlike at login. A missing row and a failed statement both
    // come back as Failed.
    if (!storedPassword(czyId, false, &mm))
        return PasswordChange::Failed;
    if (!VerifyPassword(mm, oldPassword.trimmed()))
        return PasswordChange::WrongOld;
    if (newPassword.trimmed() != confirmation.trimmed())
        return PasswordChange::Mismatch;
    return StoreOperatorPassword(czyId, confirmation) ? PasswordChange::Changed : PasswordChange::Failed;
}

}  // namespace kalmor
