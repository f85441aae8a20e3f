#include "core/db/Restore.h"

#include "core/db/AppPath.h"
#include "core/db/Database.h"
#include "core/db/DbStructure.h"
#include "core/db/FileInstall.h"
#include "core/db/PgTools.h"
#include "core/db/RestoreChecks.h"
#include "core/db/Schema.h"
#include "core/db/SchemaUpgrade.h"
#include "core/db/Sql.h"
#include "core/db/WorkstationLock.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

const QString kCopyConnection = u"kalmor_restore_copy"_s;
const QString kFreshConnection = u"kalmor_restore_fresh"_s;

int g_waitMs = 10000;

// A backup's tables are made as that backup holds them: a backup of an older version lacks what
// later versions add, which the start-up after the restore adds (and fills) as it does for any
// older database.
ColumnFilter heldBy(const DbStructure &backup)
{
    return [backup](const QString &table, const QString &column) { return StructureHasColumn(backup, table, column); };
}

QList<const TableDef *> tablesOf(const DbStructure &backup)
{
    QList<const TableDef *> out;
    for (const TableDef &t : SchemaTables())
        if (StructureHasColumn(backup, t.name, u"ID"_s))
            out << &t;
    return out;
}

// The schema's statements in two halves, for the tables the backup holds: the tables first, then
// what follows the rows in (keys, indexes), which is quicker to build over rows already there.
// The columns of an earlier version a table of the backup still holds, with their types: they
// come back with it, as an older database keeps them.
QList<std::pair<QString, QString>> retiredHeld(const DbStructure &backup, const QString &table)
{
    QList<std::pair<QString, QString>> out;
    for (auto it = backup.constBegin(); it != backup.constEnd(); ++it) {
        if (it.key().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &entry : it.value()) {
            const QString column = entry.section(u' ', 0, 0).toUpper();
            QString type;
            if (RetiredColumn(table, column, &type))
                out << std::pair{column, type};
        }
    }
    return out;
}

QStringList tableStatements(Engine e, const DbStructure &backup)
{
    QStringList out;
    for (const TableDef *t : tablesOf(backup)) {
        out << TableStatement(*t, e, heldBy(backup));
        for (const auto &[column, type] : retiredHeld(backup, t->name))
            out << u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(t->name, column, type);
    }
    return out;
}

QStringList indexStatements(Engine e, const DbStructure &backup)
{
    QStringList out;
    const ColumnFilter held = heldBy(backup);
    for (const QString &s : SchemaStatements(e))
        if (!s.startsWith(u"CREATE TABLE"_s) && IndexNamesOnly(s, held))
            out << s;
    return out;
}

QString columnList(const TableDef &t, const DbStructure &backup)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        if (StructureHasColumn(backup, t.name, c.name))
            cols << ColumnSql(c.name);
    for (const auto &[column, type] : retiredHeld(backup, t.name))
        cols << column;
    return cols.join(u',');
}

// What a key the rows refuse says in the refusal: the table and the columns of the key.
QString keyFault(const QString &error)
{
    static const QRegularExpression sqlite(u"constraint failed: (\\w+)\\.(\\w+)"_s);
    static const QRegularExpression pgIndex(u"unique index \"(\\w+)\""_s), pgKey(u"unique constraint \"(\\w+)\""_s);
    for (const QRegularExpression *re : {&pgIndex, &pgKey}) {
        const QRegularExpressionMatch m = re->match(error);
        if (m.hasMatch())
            return u"备份中有重复的记录，不能建立唯一键%1"_s.arg(m.captured(1).toUpper());
    }
    const QRegularExpressionMatch m = sqlite.match(error);
    if (m.hasMatch())
        return u"表%1的列%2中的值违反了数据库的键（重复或为空）"_s.arg(m.captured(1).toUpper(), m.captured(2).toUpper());
    return QString();
}

RestoreResult failedStatement(const QSqlQuery &q, QString &detail)
{
    if (IsStorageError(q.lastError()))
        return RestoreResult::StorageFailed;
    detail = keyFault(q.lastError().databaseText());
    return RestoreResult::Invalid;
}

// Reads the copy through and through: whole, readable, the structure of the live database,
// nothing but tables and their indexes, and every value fitting its column. `Restored` when it
// may go in; otherwise `detail` says why not.
RestoreResult checkSqliteCopy(const QString &copy, DbStructure &backup, QString &detail)
{
    DbStructure live;
    if (!ReadSqliteStructure(Db(), live))
        return RestoreResult::InstallFailed;
    detail = BackupFileFault(copy, Engine::SQLite);
    if (!detail.isEmpty())
        return RestoreResult::Invalid;
    RestoreResult result = RestoreResult::Invalid;
    {
        ConnectionSettings cs;
        cs.sqlitePath = copy;
        QSqlDatabase db = OpenExtraConnection(kCopyConnection, cs);
        if (db.isOpen()) {
            QSqlQuery q(db);
            // The copy leaves WAL mode so that nothing of it lives outside the one file we
            // read; then every page is read back before it is trusted.
            if (!ExecQuiet(q, u"PRAGMA journal_mode=DELETE"_s)) {
                result = failedStatement(q, detail);
            } else if (!ExecQuiet(q, u"PRAGMA integrity_check"_s) || !q.next() || q.value(0).toString() != u"ok"_s ||
                       !ReadSqliteStructure(db, backup)) {
                detail = kBackupDamaged;
            } else {
                detail = BackupStructureFault(live, backup);
                if (detail.isEmpty())
                    detail = SqliteForeignObject(db);
                if (detail.isEmpty())
                    detail = SqliteValueFault(db, backup);
                if (detail.isEmpty())
                    result = RestoreResult::Restored;
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kCopyConnection);
    RemoveSqliteSidecars(copy);
    if (result == RestoreResult::Invalid && detail.isEmpty())
        detail = kBackupDamaged;
    return result;
}

// A new database file holding the schema's tables, keys and indexes and the rows of the copy,
// written in one transaction: anything but `Restored` (and the file to be thrown away) when a
// statement fails, a row breaking a key among them. Each key counter follows the largest key
// its table holds: an insert with its own ID moves it there, and nothing of the backup's own
// counters (sqlite_sequence) is taken, so a counter pushed to its end does not come back.
RestoreResult buildSqliteFile(const QString &copy, const QString &fresh, const DbStructure &backup, QString &detail)
{
    RestoreResult result = RestoreResult::StorageFailed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, kFreshConnection);
        db.setDatabaseName(fresh);
        if (db.open()) {
            QSqlQuery q(db);
            QStringList statements = tableStatements(Engine::SQLite, backup);
            for (const TableDef *t : tablesOf(backup))
                statements << u"INSERT INTO main.%1 (%2) SELECT %2 FROM bak.%1"_s.arg(t->name, columnList(*t, backup));
            statements << indexStatements(Engine::SQLite, backup) << u"COMMIT"_s;
            bool ok = ExecQuiet(q, u"ATTACH DATABASE ? AS bak"_s, {copy}) && ExecQuiet(q, u"BEGIN"_s);
            for (const QString &s : statements) {
                if (!ok)
                    break;
                ok = ExecQuiet(q, s);
            }
            if (ok) {
                result = RestoreResult::Restored;
            } else {
                result = failedStatement(q, detail);
                QSqlQuery(db).exec(u"ROLLBACK"_s);
            }
            q.finish();
            QSqlQuery(db).exec(u"DETACH DATABASE bak"_s);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kFreshConnection);
    return result;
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

// The copy checked and a new database built from it, beside the live file: `Restored` when it
// may go in (and `fresh` holds it).
RestoreResult buildFromBackup(const QString &backupFile, const QString &copy, const QString &fresh, QString &detail)
{
    switch (CopyFileChecked(backupFile, copy)) {
    case CopyResult::SourceFailed: detail = kBackupUnreadable; return RestoreResult::Invalid;
    case CopyResult::TargetFailed: return RestoreResult::StorageFailed;
    case CopyResult::Copied: break;
    }
    DbStructure backup;
    const RestoreResult result = checkSqliteCopy(copy, backup, detail);
    if (result != RestoreResult::Restored)
        return result;
    RemoveTemporaryDatabase(fresh);
    return buildSqliteFile(copy, fresh, backup, detail);
}

// From the moment the user said yes the live file is held for writing: another program's save
// waits for the restore (a bounded time) instead of going in just before the file is replaced.
// A program that still has the file open when it is to be replaced keeps the restore out.
RestoreResult restoreSqlite(const ConnectionSettings &cs, const QString &backupFile, const QString &copy, QString &detail)
{
    RestoreResult result = RestoreResult::InUse;
    const QString fresh = copy.chopped(3) + u"-new.db"_s;
    {
        QSqlQuery hold(Db());
        if (!ExecQuiet(hold, u"BEGIN IMMEDIATE"_s))
            return IsStorageError(hold.lastError()) ? RestoreResult::StorageFailed : RestoreResult::InUse;
        result = buildFromBackup(backupFile, copy, fresh, detail);
        ExecQuiet(hold, u"ROLLBACK"_s);
    }
    if (result == RestoreResult::Restored) {
        CloseDatabase();
        if (sqliteInUse(cs.sqlitePath))
            result = RestoreResult::InUse;
        else if (!RemoveSqliteSidecars(cs.sqlitePath) || !ReplaceFileAtomically(fresh, cs.sqlitePath))
            result = RestoreResult::InstallFailed;
        OpenDatabase(cs);
    }
    RemoveTemporaryDatabase(fresh);
    return result;
}

RestoreResult checkPgDump(QSqlDatabase live, const QString &dump, DbStructure &backup, QString &detail)
{
    DbStructure structure;
    QString schema;
    if (!ReadPgStructure(live, structure, &schema))
        return RestoreResult::InstallFailed;
    detail = BackupFileFault(dump, Engine::Postgres);
    if (!detail.isEmpty())
        return RestoreResult::Invalid;
    QString errors;
    const QString ddl = PgDumpReadable(dump, &errors) ? PgDumpSchema(dump) : QString();
    if (ddl.isEmpty()) {
        detail = errors.contains(u"end of file"_s) ? kBackupCutShort : kBackupDamaged;
        return RestoreResult::Invalid;
    }
    backup = ParsePgDumpStructure(ddl, schema);
    detail = BackupStructureFault(structure, backup);
    if (detail.isEmpty())
        detail = PgDumpForeignObject(PgDumpList(dump), schema);
    return detail.isEmpty() ? RestoreResult::Restored : RestoreResult::Invalid;
}

// Waits, within the restore's time, until no session but ours uses the database: the
// workstations of this program are kept out by the lock taken before (a starting one waits on
// it and does not count); any other client (an older version of the program, a tool) must have
// left.
bool othersLeft(QSqlDatabase watch, const QElapsedTimer &clock)
{
    for (;;) {
        QSqlQuery q(watch);
        if (!ExecQuiet(q, u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                          "AND pid <> pg_backend_pid() AND backend_type = 'client backend' AND NOT %1"_s.arg(
                              WaitsToJoinSql(u"pid"_s))) ||
            !q.next())
            return false;
        if (q.value(0).toInt() == 0)
            return true;
        if (clock.elapsed() >= g_waitMs)
            return false;
        QThread::msleep(200);
    }
}

// What the load's errors say: SQLSTATEs as psql prints them with VERBOSITY=verbose.
RestoreResult pgLoadResult(const ToolRun &run, QString &detail)
{
    if (run.ok)
        return RestoreResult::Restored;
    static const QRegularExpression state(u"ERROR:\\s+([0-9A-Z]{5}):"_s);
    const QString code = state.match(run.errors).captured(1);
    if (code == u"55P03"_s)
        return RestoreResult::InUse;
    if (code == u"53100"_s || code == u"58030"_s || code == u"25006"_s || run.errors.contains(u"No space left on device"_s))
        return RestoreResult::StorageFailed;
    if (code.startsWith(u"22"_s) || code.startsWith(u"23"_s)) {
        static const QRegularExpression copyAt(u"COPY (\\w+), line \\d+, column (\\w+)"_s);
        static const QRegularExpression counter(u"setval: value \\d+ is out of bounds for sequence \"(\\w+)_id_seq\""_s);
        static const QRegularExpression atEnd(u"counter at its end: (\\w+)\\.(\\w+)"_s);
        QRegularExpressionMatch m = copyAt.match(run.errors);
        if (m.hasMatch())
            detail = u"表%1的列%2中有不符合该列类型的值"_s.arg(m.captured(1).toUpper(), m.captured(2).toUpper());
        else if ((m = counter.match(run.errors)).hasMatch())
            detail = CounterAtEndFault(m.captured(1), u"ID"_s);
        else if ((m = atEnd.match(run.errors)).hasMatch())
            detail = CounterAtEndFault(m.captured(1), m.captured(2));
        else
            detail = keyFault(run.errors);
        return RestoreResult::Invalid;
    }
    return RestoreResult::InstallFailed;
}

// Loads a checked dump: every table of ours goes and the backup's come back empty from the
// schema's statements, the dump's rows go in, then the keys and indexes are built over them and
// every counter moved to the row after the largest key (whatever counter the dump set), the
// posting order's too.
RestoreResult loadPgDump(const ConnectionSettings &cs, const QString &dump, const DbStructure &backup, QString &detail)
{
    QStringList tables;
    for (const TableDef &t : SchemaTables())
        tables << t.name;
    // A client that is not a workstation of ours, connecting after the wait, must not hold the
    // restore up either.
    QString before = u"SET client_min_messages = warning;\nSET lock_timeout = %1;\nDROP TABLE IF EXISTS %2;\n"_s.arg(g_waitMs).arg(
        tables.join(u", "_s));
    for (const QString &s : tableStatements(Engine::Postgres, backup))
        before += s + u";\n"_s;
    // The dump's own part sets an empty search path: our names are found again first.
    QString after = u"RESET search_path;\n"_s;
    for (const QString &s : indexStatements(Engine::Postgres, backup))
        after += s + u";\n"_s;
    // A counter at the end of its range would refuse every later document of its kind (the
    // keys' counters refuse themselves in their setval below).
    for (const auto &[table, column] : CountersBesideKeys())
        if (StructureHasColumn(backup, table, column))
            after += u"DO $$BEGIN IF EXISTS (SELECT 1 FROM %1 WHERE %2 >= %3) THEN "
                     "RAISE EXCEPTION 'counter at its end: %1.%2' USING ERRCODE = '22003'; END IF; END$$;\n"_s.arg(table, column)
                         .arg(kCounterEnd);
    for (const TableDef *t : tablesOf(backup))
        after += u"SELECT setval(pg_get_serial_sequence('%1','id'), COALESCE(MAX(ID), 0)::bigint + 1, false) FROM %1;\n"_s.arg(
            t->name.toLower());
    // Last: the posting order's sequence is no table's, and a setval stays whatever becomes of
    // the transaction; nothing may refuse the load after it.
    if (StructureHasColumn(backup, u"DJ"_s, u"SHXH"_s))
        after += u"SELECT setval('shxh_seq', COALESCE(MAX(SHXH), 0)::bigint + 1, false) FROM DJ;\n"_s;
    return pgLoadResult(PgLoadData(cs, dump, before, after), detail);
}

// From the moment the user said yes: the program's own connection, a workstation's that holds
// the lock shared since it opened, takes it exclusively without letting go in between (a
// workstation still running keeps the restore out; one starting now waits), and only then is
// the backup copied, checked and loaded, so nothing a workstation saves after the restore began
// is replaced by it. The lock goes with that connection, once the load is committed or refused.
RestoreResult restorePg(const ConnectionSettings &cs, const QString &backupFile, const QString &copy, QString &detail)
{
    // Our numbering connection would count as another client still there.
    CloseNumbersConnection();
    QSqlDatabase own = Db();
    QElapsedTimer clock;
    clock.start();
    RestoreResult result = RestoreResult::InUse;
    if (TakeDatabaseAlone(own) && othersLeft(own, clock)) {
        switch (CopyFileChecked(backupFile, copy)) {
        case CopyResult::SourceFailed:
            detail = kBackupUnreadable;
            result = RestoreResult::Invalid;
            break;
        case CopyResult::TargetFailed: result = RestoreResult::StorageFailed; break;
        case CopyResult::Copied: {
            DbStructure backup;
            result = checkPgDump(own, copy, backup, detail);
            if (result == RestoreResult::Restored)
                result = loadPgDump(cs, copy, backup, detail);
            break;
        }
        }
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

RestoreResult RestoreDatabaseFrom(const QString &backupFile, QString *detail)
{
    QString why;
    if (detail)
        detail->clear();
    if (!DatabaseIsOpen())
        return RestoreResult::InstallFailed;
    const ConnectionSettings cs = CurrentConnection();
    const QString copy = RestoreTempFile();
    const QString folder = QFileInfo(copy).absolutePath();
    QDir().mkpath(folder);
    removeStaleRestoreFiles(folder);
    RemoveTemporaryDatabase(copy);

    const RestoreResult result =
        cs.engine == Engine::Postgres ? restorePg(cs, backupFile, copy, why) : restoreSqlite(cs, backupFile, copy, why);
    RemoveTemporaryDatabase(copy);
    if (detail && result == RestoreResult::Invalid)
        *detail = why;
    // What the start-up wrote on the restored books goes into the file itself.
    if (result == RestoreResult::Restored)
        CheckpointDatabase();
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
