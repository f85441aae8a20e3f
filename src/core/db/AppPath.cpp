/*
 * Resolves the program's base folder afresh on each call; nothing is cached.
 */
#include "core/db/AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace kalmor {

QString GetAppPath()
{
    QString dir = qEnvironmentVariable("KALMOR_HOME").trimmed();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath().trimmed();
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    // cleanPath keeps a trailing slash only on a root such as "/", which must not get a second.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

}  // namespace kalmor
