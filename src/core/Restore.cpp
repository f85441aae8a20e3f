#include "core/Restore.h"

#include "core/AppPath.h"
#include "core/Database.h"
#include "core/DbStructure.h"
#include "core/FileInstall.h"
#include "core/PgTools.h"
#include "core/Sql.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kCopyConnection = u"kalmor_restore_copy"_s;

bool sqliteCopyFits(const QString &copy)
{
    DbStructure live;
    if (!ReadSqliteStructure(Db(), live))
        return false;
    bool fits = false;
    {
        ConnectionSettings cs;
        cs.sqlitePath = copy;
        QSqlDatabase db = OpenExtraConnection(kCopyConnection, cs);
        if (db.isOpen()) {
            QSqlQuery q(db);
            DbStructure theirs;
            // The copy leaves WAL mode so that nothing of it lives outside the one file we
            // install; then every page is read back before it is trusted.
            fits = ExecQuiet(q, u"PRAGMA journal_mode=DELETE"_s) && ExecQuiet(q, u"PRAGMA integrity_check"_s) &&
                   q.next() && q.value(0).toString() == u"ok"_s && ReadSqliteStructure(db, theirs) &&
                   theirs == live;
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kCopyConnection);
    RemoveSqliteSidecars(copy);
    return fits;
}

bool pgDumpFits(const QString &dump)
{
    DbStructure live;
    QString schema;
    if (!ReadPgStructure(Db(), live, &schema) || !PgDumpReadable(dump))
        return false;
    const QString ddl = PgDumpSchema(dump);
    return !ddl.isEmpty() && ParsePgDumpStructure(ddl, schema) == live;
}

// Puts a finished SQLite file in place of the live one. The connection is closed first, so
// its log is folded into the file and removed; a log still there then belongs to another
// program using the database, and replacing the file under it would tear it.
bool installSqliteFile(const QString &finished, const QString &live)
{
    CloseDatabase();
    for (const char *suffix : {"-wal", "-journal"}) {
        if (QFileInfo::exists(live + QLatin1String(suffix))) {
            qWarning().noquote() << "database still in use, not replaced:" << live;
            return false;
        }
    }
    // A stale shared-memory index would describe the old file.
    return RemoveSqliteSidecars(live) && ReplaceFileAtomically(finished, live);
}

}  // namespace

QString RestoreTempFile()
{
    const QString name = u"LSDB"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    if (CurrentEngine() == Engine::Postgres)
        return GetAppPath() + u"Data/"_s + name + u".dump"_s;
    // Beside the live file (Data/ unless the connection file puts it elsewhere): a rename
    // replaces a file atomically only within one folder.
    return QFileInfo(CurrentConnection().sqlitePath).absolutePath() + u"/"_s + name + u".db"_s;
}

RestoreResult RestoreDatabaseFrom(const QString &backupFile)
{
    if (!DatabaseIsOpen())
        return RestoreResult::InstallFailed;
    const ConnectionSettings cs = CurrentConnection();
    const bool pg = cs.engine == Engine::Postgres;
    const QString copy = RestoreTempFile();
    QDir().mkpath(QFileInfo(copy).absolutePath());
    RemoveTemporaryDatabase(copy);

    RestoreResult result = RestoreResult::Invalid;
    if (QFileInfo(backupFile).isFile() && QFile::copy(backupFile, copy) &&
        (pg ? pgDumpFits(copy) : sqliteCopyFits(copy))) {
        const bool installed = pg ? (CloseDatabase(), PgRestoreFrom(cs, copy)) : installSqliteFile(copy, cs.sqlitePath);
        result = installed ? RestoreResult::Restored : RestoreResult::InstallFailed;
        OpenDatabase(cs);
    }
    RemoveTemporaryDatabase(copy);
    return result;
}

bool CompactDatabase()
{
    if (!DatabaseIsOpen())
        return false;
    const ConnectionSettings cs = CurrentConnection();
    if (cs.engine == Engine::Postgres) {
        QSqlQuery q(Db());
        return ExecQuiet(q, u"VACUUM"_s);
    }
    const QString tmp = QFileInfo(cs.sqlitePath).absolutePath() + u"/Temp.db"_s;
    RemoveTemporaryDatabase(tmp);
    bool ok = false;
    {
        QSqlQuery q(Db());
        ok = ExecQuiet(q, u"VACUUM INTO ?"_s, {tmp});
    }
    if (ok) {
        ok = installSqliteFile(tmp, cs.sqlitePath);
        OpenDatabase(cs);
    }
    RemoveTemporaryDatabase(tmp);
    return ok;
}

}  // namespace kalmor
