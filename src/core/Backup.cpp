#include "core/Backup.h"

#include "core/AppPath.h"
#include "core/Database.h"
#include "core/Settings.h"
#include "core/Sql.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

namespace kalmor {

bool BackupDatabaseTo(const QString &target)
{
    if (CurrentEngine() != Engine::SQLite || !DatabaseIsOpen())
        return false;
    const QFileInfo fi(target);
    if (!fi.absoluteDir().exists())
        return false;
    const QString tmp = fi.absoluteFilePath() + QStringLiteral(".tmp");
    QFile::remove(tmp);
    // VACUUM INTO reads one snapshot of the live database, so the copy is never torn by a
    // write from this or another workstation.
    QSqlQuery q(Db());
    if (!ExecQuiet(q, QStringLiteral("VACUUM INTO ?"), {tmp})) {
        QFile::remove(tmp);
        return false;
    }
    // rename(2) replaces the old file atomically; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

void RunExitBackup()
{
    const QString dir = GetAppPath() + QStringLiteral("BackUp");
    QDir().mkpath(dir);
    if (!DatabaseIsOpen() || !LoadBoolSetting(QStringLiteral("TCSBF")))
        return;
    BackupDatabaseTo(dir + QStringLiteral("/DataBack") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                     QStringLiteral(".bak"));
}

}  // namespace kalmor
