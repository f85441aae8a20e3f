#include "core/db/Backup.h"

#include "core/db/AppPath.h"
#include "core/db/Database.h"
#include "core/db/FileInstall.h"
#include "core/db/PgTools.h"
#include "core/db/RestoreChecks.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kMarkConnection = u"kalmor_backup_mark"_s;

// The header mark that tells a restore the file is a backup of ours, not a database file copied
// while the program ran.
bool markAsBackup(const QString &file)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, kMarkConnection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = ExecQuiet(q, u"PRAGMA application_id = %1"_s.arg(kBackupApplicationId));
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kMarkConnection);
    return ok;
}

bool writeCopy(const QString &tmp)
{
    if (CurrentEngine() == Engine::Postgres)
        return PgDumpTo(CurrentConnection(), tmp).ok;
    // VACUUM INTO reads one snapshot of the live database, so the copy is never torn by a
    // write from this or another workstation.
    QSqlQuery q(Db());
    return ExecQuiet(q, u"VACUUM INTO ?"_s, {tmp}) && markAsBackup(tmp);
}

}  // namespace

bool BackupDatabaseTo(const QString &target)
{
    if (!DatabaseIsOpen())
        return false;
    const QFileInfo fi(target);
    if (!fi.absoluteDir().exists() || fi.isDir())
        return false;
    const QString tmp = fi.absoluteFilePath() + u".tmp"_s;
    // The copies of backups that were killed halfway, this one's and older ones'.
    static const QRegularExpression leftover(u"^.+\\.bak\\.tmp(-wal|-shm|-journal)?$"_s);
    RemoveStaleTemporaries(fi.absolutePath(), leftover);
    RemoveTemporaryDatabase(tmp);
    const bool ok = writeCopy(tmp) && ReplaceFileAtomically(tmp, fi.absoluteFilePath());
    RemoveTemporaryDatabase(tmp);
    return ok;
}

QString DefaultBackupName() { return u"DataBack"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s); }

QString ManualBackupFile(const QString &chosen) { return chosen + u".bak"_s; }

bool RunExitBackup(bool wanted)
{
    const QString dir = GetAppPath() + u"BackUp"_s;
    QDir().mkpath(dir);
    if (!wanted || !DatabaseIsOpen())
        return true;
    return BackupDatabaseTo(dir + u"/"_s + DefaultBackupName() + u".bak"_s);
}

}  // namespace kalmor
