#include "core/Restore.h"

#include "core/AppPath.h"
#include "core/Database.h"
#include "core/DbStructure.h"
#include "core/FileInstall.h"
#include "core/PgTools.h"
#include "core/Schema.h"
#include "core/Sql.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kCopyConnection = u"kalmor_restore_copy"_s;
const QString kFreshConnection = u"kalmor_restore_fresh"_s;
const QString kWatchConnection = u"kalmor_restore_watch"_s;

int g_waitMs = 10000;

// The schema's statements in two halves: the tables first, then what follows the rows in
// (keys, indexes), which is quicker to build over rows that are already there.
QStringList tableStatements(Engine e)
{
    QStringList out;
    for (const QString &s : SchemaStatements(e))
        if (s.startsWith(u"CREATE TABLE"_s))
            out << s;
    return out;
}

QStringList indexStatements(Engine e)
{
    QStringList out;
    for (const QString &s : SchemaStatements(e))
        if (!s.startsWith(u"CREATE TABLE"_s))
            out << s;
    return out;
}

QString columnList(const TableDef &t)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << ColumnSql(c.name);
    return cols.join(u',');
}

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
            // read; then every page is read back before it is trusted.
            fits = ExecQuiet(q, u"PRAGMA journal_mode=DELETE"_s) && ExecQuiet(q, u"PRAGMA integrity_check"_s) &&
                   q.next() && q.value(0).toString() == u"ok"_s && ReadSqliteStructure(db, theirs) &&
                   theirs == live && SqliteHoldsOnlyTables(db);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kCopyConnection);
    RemoveSqliteSidecars(copy);
    return fits;
}

// A new database file holding the schema's tables, keys and indexes and the rows of the copy,
// written in one transaction: false (and the file to be thrown away) when any statement fails,
// a row breaking a key among them.
bool buildSqliteFile(const QString &copy, const QString &fresh)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, kFreshConnection);
        db.setDatabaseName(fresh);
        if (db.open()) {
            QSqlQuery q(db);
            ok = ExecQuiet(q, u"ATTACH DATABASE ? AS bak"_s, {copy}) && ExecQuiet(q, u"BEGIN"_s);
            for (const QString &s : tableStatements(Engine::SQLite))
                ok = ok && ExecQuiet(q, s);
            QStringList names;
            for (const TableDef &t : SchemaTables()) {
                names << t.name;
                ok = ok && ExecQuiet(q, u"INSERT INTO main.%1 (%2) SELECT %2 FROM bak.%1"_s.arg(t.name, columnList(t)));
            }
            // Keys keep counting where the backup's did (past rows deleted before the backup),
            // and never below a key the rows hold.
            const QString ours = QStringList(names.size(), u"?"_s).join(u',');
            Params p;
            for (const QString &n : names)
                p << n;
            ok = ok &&
                 ExecQuiet(q, u"UPDATE main.sqlite_sequence SET seq = MAX(seq, COALESCE((SELECT b.seq FROM "
                              "bak.sqlite_sequence b WHERE b.name = main.sqlite_sequence.name), 0))"_s) &&
                 ExecQuiet(q, u"INSERT INTO main.sqlite_sequence (name, seq) SELECT b.name, b.seq FROM bak.sqlite_sequence b "
                              "WHERE b.name IN (%1) AND b.name NOT IN (SELECT name FROM main.sqlite_sequence)"_s.arg(ours),
                           p);
            for (const QString &s : indexStatements(Engine::SQLite))
                ok = ok && ExecQuiet(q, s);
            ok = ok && ExecQuiet(q, u"COMMIT"_s);
            if (!ok)
                ExecQuiet(q, u"ROLLBACK"_s);
            ExecQuiet(q, u"DETACH DATABASE bak"_s);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kFreshConnection);
    return ok;
}

// After our connection closed: a journal still beside the file belongs to another program
// using the database, and replacing the file under it would tear it.
bool sqliteInUse(const QString &live)
{
    for (const char *suffix : {"-wal", "-journal"}) {
        if (QFileInfo::exists(live + QLatin1String(suffix))) {
            qWarning().noquote() << "database still in use, not replaced:" << live;
            return true;
        }
    }
    return false;
}

// Puts a finished SQLite file in place of the live one, the connection closed first (so its
// log is folded into the file and removed).
bool installSqliteFile(const QString &finished, const QString &live)
{
    CloseDatabase();
    // A stale shared-memory index would describe the old file.
    return !sqliteInUse(live) && RemoveSqliteSidecars(live) && ReplaceFileAtomically(finished, live);
}

RestoreResult restoreSqlite(const ConnectionSettings &cs, const QString &copy)
{
    if (!sqliteCopyFits(copy))
        return RestoreResult::Invalid;
    const QString fresh = copy.chopped(3) + u"-new.db"_s;
    RemoveTemporaryDatabase(fresh);
    RestoreResult result = RestoreResult::Invalid;
    if (buildSqliteFile(copy, fresh)) {
        CloseDatabase();
        if (sqliteInUse(cs.sqlitePath))
            result = RestoreResult::InUse;
        else
            result = RemoveSqliteSidecars(cs.sqlitePath) && ReplaceFileAtomically(fresh, cs.sqlitePath)
                         ? RestoreResult::Restored
                         : RestoreResult::InstallFailed;
        OpenDatabase(cs);
    }
    RemoveTemporaryDatabase(fresh);
    return result;
}

bool pgDumpFits(const QString &dump)
{
    DbStructure live;
    QString schema;
    if (!ReadPgStructure(Db(), live, &schema) || !PgDumpReadable(dump))
        return false;
    const QString ddl = PgDumpSchema(dump);
    return !ddl.isEmpty() && ParsePgDumpStructure(ddl, schema) == live &&
           PgDumpHoldsOnlyTables(PgDumpList(dump), schema);
}

// Waits, a bounded time, until no other session is connected to the database; false when one
// still is. Our own connection is closed by then.
bool waitUntilAlone(const ConnectionSettings &cs)
{
    bool alone = false;
    {
        QSqlDatabase db = OpenExtraConnection(kWatchConnection, cs);
        QElapsedTimer clock;
        clock.start();
        while (db.isOpen()) {
            QSqlQuery q(db);
            if (!ExecQuiet(q, u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                              "AND pid <> pg_backend_pid() AND backend_type = 'client backend'"_s) ||
                !q.next())
                break;
            if (q.value(0).toInt() == 0) {
                alone = true;
                break;
            }
            if (clock.elapsed() >= g_waitMs)
                break;
            QThread::msleep(200);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kWatchConnection);
    return alone;
}

RestoreResult restorePg(const ConnectionSettings &cs, const QString &dump)
{
    if (!pgDumpFits(dump))
        return RestoreResult::Invalid;
    // Our tables go and come back empty from the schema's statements, the dump's rows go in,
    // then the keys and indexes are built over them and the counters moved past their keys.
    QStringList tables;
    for (const TableDef &t : SchemaTables())
        tables << t.name;
    // A workstation that connects after the wait below must not hold the restore up either.
    QString before = u"SET client_min_messages = warning;\nSET lock_timeout = %1;\nDROP TABLE IF EXISTS %2;\n"_s.arg(g_waitMs).arg(
        tables.join(u", "_s));
    for (const QString &s : tableStatements(Engine::Postgres))
        before += s + u";\n"_s;
    // The dump's own part sets an empty search path: our names are found again first.
    QString after = u"RESET search_path;\n"_s;
    for (const QString &s : indexStatements(Engine::Postgres))
        after += s + u";\n"_s;
    for (const QString &t : tables)
        after += u"SELECT setval(pg_get_serial_sequence('%1','id'), MAX(ID)) FROM %1 HAVING MAX(ID) > "
                 "COALESCE(pg_sequence_last_value(pg_get_serial_sequence('%1','id')::regclass), 0);\n"_s.arg(t.toLower());

    CloseDatabase();
    RestoreResult result = RestoreResult::InUse;
    if (waitUntilAlone(cs)) {
        const ToolRun run = PgLoadData(cs, dump, before, after);
        static const QRegularExpression lockTimeout(u"ERROR:\\s+55P03"_s), keyBroken(u"ERROR:\\s+23\\d\\d\\d"_s);
        if (run.ok)
            result = RestoreResult::Restored;
        else if (run.errors.contains(lockTimeout))
            result = RestoreResult::InUse;
        else if (run.errors.contains(keyBroken))
            result = RestoreResult::Invalid;
        else
            result = RestoreResult::InstallFailed;
    }
    OpenDatabase(cs);
    return result;
}

// What interrupted restores of earlier days left in the folder: their copies and new files.
void removeStaleRestoreFiles(const QString &folder)
{
    static const QRegularExpression mine(u"^LSDB\\d{4}-\\d{2}-\\d{2}(-new)?\\.(db|dump)(-wal|-shm|-journal)?$"_s);
    RemoveStaleTemporaries(folder, mine);
}

}  // namespace

void SetRestoreWait(int milliseconds) { g_waitMs = milliseconds; }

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
    const QString copy = RestoreTempFile();
    const QString folder = QFileInfo(copy).absolutePath();
    QDir().mkpath(folder);
    removeStaleRestoreFiles(folder);
    RemoveTemporaryDatabase(copy);

    RestoreResult result = RestoreResult::Invalid;
    if (QFileInfo(backupFile).isFile() && QFile::copy(backupFile, copy))
        result = cs.engine == Engine::Postgres ? restorePg(cs, copy) : restoreSqlite(cs, copy);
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
