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
bool markAsBackup(const QString &file, bool &storage)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, kMarkConnection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = ExecQuiet(q, u"PRAGMA application_id = %1"_s.arg(kBackupApplicationId));
            storage = !ok && IsStorageError(q.lastError());
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kMarkConnection);
    return ok;
}

// Whether pg_dump stopped because its file could not be written (a full disk, a file too large
// for what the system allows).
bool dumpNotWritten(const QString &errors)
{
    static const QRegularExpression notWritten(
        u"could not (write|close)|No space left on device|File too large|Disk quota exceeded"_s);
    return notWritten.match(errors).hasMatch();
}

bool writeCopy(const QString &tmp, bool &storage)
{
    if (CurrentEngine() == Engine::Postgres) {
        const ToolRun r = PgDumpTo(CurrentConnection(), tmp);
        storage = !r.ok && dumpNotWritten(r.errors);
        return r.ok;
    }
    // VACUUM INTO reads one snapshot of the live database, so the copy is never torn by a
    // write from this or another workstation.
    QSqlQuery q(Db());
    if (!ExecQuiet(q, u"VACUUM INTO ?"_s, {tmp})) {
        storage = IsStorageError(q.lastError());
        return false;
    }
    return markAsBackup(tmp, storage);
}

}  // namespace

bool BackupDatabaseTo(const QString &target, bool *storageFailed)
{
    if (storageFailed)
        *storageFailed = false;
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
    bool storage = false;
    const bool ok = writeCopy(tmp, storage) && ReplaceFileAtomically(tmp, fi.absoluteFilePath());
    RemoveTemporaryDatabase(tmp);
    // Said by the window in its own words; no later refusal is to take it for a save's.
    SetStorageFailure(StorageFailure::None);
    if (storageFailed)
        *storageFailed = !ok && storage;
    // The day's work in the live file itself too, for a shop that also copies Data/DB.db.
    CheckpointDatabase();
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
