#include "core/db/Restore.h"

#include "core/db/AppPath.h"
#include "core/db/Database.h"
#include "core/db/DbStructure.h"
#include "core/db/FileClaim.h"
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
                    detail = SqliteOrphanLines(db);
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

// From the moment the user said yes this process holds the file alone (FileClaim.h): no other
// process of ours is connected, one starting now waits until the new file is in place and then
// opens that one. The live file is also held for writing while the new one is built, against any
// other program that has it open, and such a program still there at the rename keeps the
// restore out.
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
        else if (InjectedFailure(kBeforeRename) || !RemoveSqliteSidecars(cs.sqlitePath) ||
                 !ReplaceFileAtomically(fresh, cs.sqlitePath))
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
        detail = errors.contains(u"end of file"_s) ? kDumpCutShort : kDumpDamaged;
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
                              WaitsToJoinSql())) ||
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
    if (code == u"42501"_s) {
        static const QRegularExpression said(u"ERROR:\\s+42501:\\s+([^\\n]*)"_s);
        detail = PermissionFault(QSqlError(QString(), said.match(run.errors).captured(1), QSqlError::StatementError, code), QString());
        return RestoreResult::InstallFailed;
    }
    if (code.startsWith(u"22"_s) || code.startsWith(u"23"_s)) {
        static const QRegularExpression copyAt(u"COPY (\\w+), line \\d+, column (\\w+)"_s);
        static const QRegularExpression counter(u"setval: value \\d+ is out of bounds for sequence \"(\\w+)_id_seq\""_s);
        static const QRegularExpression atEnd(u"counter at its end: (\\w+)\\.(\\w+)"_s);
        static const QRegularExpression control(u"control character: (\\w+)\\.(\\w+)"_s);
        static const QRegularExpression orphan(u"lines without their document: ([^\\n]*)"_s);
        QRegularExpressionMatch m = copyAt.match(run.errors);
        if ((m = control.match(run.errors)).hasMatch())
            detail = u"表%1的列%2中有含控制字符的文字"_s.arg(m.captured(1).toUpper(), m.captured(2).toUpper());
        else if ((m = orphan.match(run.errors)).hasMatch())
            detail = OrphanLinesFault(m.captured(1).trimmed());
        else if ((m = copyAt.match(run.errors)).hasMatch())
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
    // No text holds a control character, as no window or import lets one in (PostgreSQL takes
    // every one but NUL), and no document line is there without its document.
    for (const TableDef *t : tablesOf(backup)) {
        QStringList which, any;
        for (const ColumnDef &c : t->columns) {
            if (c.kind != ColKind::Text || !StructureHasColumn(backup, t->name, c.name))
                continue;
            const QString test = u"%1 ~ '[\\x01-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F]'"_s.arg(ColumnSql(c.name));
            which << u"WHEN %1 THEN '%2'"_s.arg(test, c.name);
            any << test;
        }
        if (!any.isEmpty())
            after += u"DO $$DECLARE c text; BEGIN SELECT CASE %1 END INTO c FROM %2 WHERE %3 LIMIT 1; IF c IS NOT NULL THEN "
                     "RAISE EXCEPTION 'control character: %2.%', c USING ERRCODE = '22021'; END IF; END$$;\n"_s.arg(
                         which.join(u' '), t->name, any.join(u" OR "_s));
    }
    if (StructureHasColumn(backup, u"DJL"_s, u"ZDBH"_s))
        after += u"DO $$DECLARE z text; BEGIN SELECT L.ZDBH INTO z FROM DJL L WHERE L.ZDBH <> '' AND NOT EXISTS "
                 "(SELECT 1 FROM DJ H WHERE H.ZDBH = L.ZDBH) LIMIT 1; IF FOUND THEN RAISE EXCEPTION "
                 "'lines without their document: %', z USING ERRCODE = '23503'; END IF; END$$;\n"_s;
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

}  // namespace

void RemoveRestoreLeftovers(const QString &folder)
{
    // A restore's copies and new files; Temp.db is what compactions of earlier versions built.
    static const QRegularExpression mine(u"^(LSDB\\d{4}-\\d{2}-\\d{2}(-new)?\\.(db|dump)|Temp\\.db)(-wal|-shm|-journal)?$"_s);
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (mine.match(f.fileName()).hasMatch() && QFile::remove(f.absoluteFilePath()))
            qInfo().noquote() << "removed what an interrupted restore left:" << f.absoluteFilePath();
}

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
    // From its first check to its last rename the file is this process's alone.
    if (cs.engine == Engine::SQLite && !TakeFileAlone(OtherWork::Restore))
        return RestoreResult::InUse;
    const QString copy = RestoreTempFile();
    const QString folder = QFileInfo(copy).absolutePath();
    QDir().mkpath(folder);
    RemoveRestoreLeftovers(folder);

    const RestoreResult result =
        cs.engine == Engine::Postgres ? restorePg(cs, backupFile, copy, why) : restoreSqlite(cs, backupFile, copy, why);
    RemoveTemporaryDatabase(copy);
    if (detail && (result == RestoreResult::Invalid || result == RestoreResult::InstallFailed))
        *detail = why;
    // What the start-up wrote on the restored books goes into the file itself.
    if (result == RestoreResult::Restored)
        CheckpointDatabase();
    if (cs.engine == Engine::SQLite) {
        if (DatabaseIsOpen())
            ShareFileAgain();
        else
            LeaveFile();
    }
    return result;
}

CompactResult CompactDatabase()
{
    if (!DatabaseIsOpen())
        return CompactResult::Failed;
    const ConnectionSettings cs = CurrentConnection();
    if (cs.engine == Engine::Postgres) {
        QSqlQuery q(Db());
        if (ExecQuiet(q, u"VACUUM"_s))
            return CompactResult::Compacted;
        return IsStorageError(q.lastError()) ? CompactResult::StorageFailed : CompactResult::Failed;
    }
    // Rewritten in place, the file this process's alone meanwhile: nothing is renamed, and no
    // other process has the file open to be told "saved" by pages about to be rewritten.
    if (!TakeFileAlone(OtherWork::Compaction))
        return CompactResult::InUse;
    CompactResult result = CompactResult::Failed;
    // Opened afresh, so that no statement of ours is still running (VACUUM refuses then).
    if (CloseDatabase(); OpenDatabase(cs)) {
        QSqlQuery q(Db());
        // The rewritten pages go through the log into the file; the log is emptied after.
        if (ExecQuiet(q, u"VACUUM"_s) && ExecQuiet(q, u"PRAGMA wal_checkpoint(TRUNCATE)"_s))
            result = CompactResult::Compacted;
        else if (IsStorageError(q.lastError()))
            result = CompactResult::StorageFailed;
        q.finish();
    }
    if (DatabaseIsOpen())
        ShareFileAgain();
    else
        LeaveFile();
    return result;
}

}  // namespace kalmor
