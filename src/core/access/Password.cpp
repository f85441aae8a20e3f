/*
 * Hashes and verifies passwords with libsodium, initialising the library before its first use. The
 * hash string carries its own salt and cost settings, so verifying needs only that string and the
 * typed text.
 */
#include "core/access/Password.h"

#include <sodium.h>

namespace kalmor {

namespace {
bool sodiumReady()
{
    // sodium_init returns 1 when already initialised and -1 on failure. The static keeps the first
    // outcome for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

QString HashPassword(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!sodiumReady())
        return false;
    const QByteArray h = stored.toLatin1();
    const QByteArray pw = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace kalmor
