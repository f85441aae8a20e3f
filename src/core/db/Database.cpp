#include "core/db/Database.h"

#include "core/db/Action.h"
#include "core/db/AppPath.h"
#include "core/db/Dialect.h"
#include "core/db/FileClaim.h"
#include "core/db/MessageHook.h"
#include "core/db/NumbersTrip.h"
#include "core/db/PgKept.h"
#include "core/db/Restore.h"
#include "core/db/Sql.h"
#include "core/db/SqliteKept.h"
#include "core/db/StatementBatch.h"
#include "core/db/Schema.h"
#include "core/db/SchemaKeys.h"
#include "core/db/SchemaUpgrade.h"
#include "core/db/WorkstationLock.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QDebug>
#include <memory>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

ConnectionSettings g_current;

// The kept statements of the program's connection (PreparedQuery).
struct KeptStatement {
    std::unique_ptr<QSqlQuery> query;
    quint64 used = 0;
};
std::unordered_map<QString, KeptStatement> g_kept;
quint64 g_uses = 0;
constexpr qsizetype kKeptStatements = 256;

// The numbering connection and its kept statements.
const QString kNumbersConnection = QStringLiteral("kalmor_numbers");
std::unordered_map<QString, std::unique_ptr<QSqlQuery>> g_numbersKept;

void forgetKeptStatements()
{
    ForgetPgKept();
    ForgetSqliteKept();
    g_kept.clear();
    g_numbersKept.clear();
    NumbersTrip::forgetPrepared();
}
FailureInjector g_injector;
int g_depth = 0;          // nesting of Transaction guards
bool g_doomed = false;    // an inner guard ended without commit

QString g_openRefusal;      // why the last open refused the database, for the user
quint64 g_retries = 0;
StorageFailure g_storage = StorageFailure::None;
constexpr int kActionTries = 6;

QSqlDatabase makeConnection(const QString &name, const ConnectionSettings &cs)
{
    if (cs.engine == Engine::Postgres) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(cs.host);
        db.setPort(cs.port);
        db.setDatabaseName(cs.database);
        db.setUserName(cs.user);
        db.setPassword(cs.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(cs.sqlitePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    return db;
}

bool runPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning().noquote() << sql << "failed:" << q.lastError().text();
    return false;
}

// Every table and column the program names must be there: a file of another program or an
// older layout is refused before anything is read from or written to it. One statement names
// them all (a select of no rows per table, joined by UNION ALL), so opening costs one round trip;
// only when it fails are the tables tried one by one, to say which one is wrong.
bool hasExpectedSchema(QSqlDatabase &db)
{
    QStringList selects, tables;
    for (const TableDef &t : SchemaTables()) {
        if (t.addedLater)
            continue;  // made at start-up when missing
        QStringList cols;
        for (const ColumnDef &c : t.columns)
            if (!AddedLater(t.name, c.name))  // added at start-up to an older database
                cols << ColumnSql(c.name);
        tables << QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(cols.join(QLatin1Char(',')), t.name);
        selects << QStringLiteral("SELECT 0 FROM (%1) T%2").arg(tables.last()).arg(selects.size());
    }
    QSqlQuery all(db);
    if (all.exec(selects.join(QStringLiteral(" UNION ALL "))))
        return true;
    for (int i = 0; i < tables.size(); ++i) {
        QSqlQuery q(db);
        if (!q.exec(tables.at(i))) {
            qWarning().noquote() << "does not match:" << tables.at(i) << q.lastError().text();
            // A table this login may not read is no other program's database.
            g_openRefusal = PermissionFault(q.lastError(), tables.at(i));
            return false;
        }
    }
    qWarning().noquote() << "the tables do not match:" << all.lastError().text();
    return false;
}

// Why the server refused the connection, in one line after the program's own words.
QString ServerRefusal(const ConnectionSettings &cs, const QString &error)
{
    const QString where = u"%1:%2"_s.arg(cs.host).arg(cs.port);
    QString why;
    if (error.contains(u"database \"%1\" does not exist"_s.arg(cs.database)))
        why = u"数据库服务器%1上没有数据库%2"_s.arg(where, cs.database);
    else if (error.contains(u"role \"%1\" does not exist"_s.arg(cs.user)))
        why = u"数据库服务器%1上没有登录%2"_s.arg(where, cs.user);
    else if (error.contains(u"password authentication failed"_s) || error.contains(u"no password supplied"_s))
        why = u"数据库服务器%1拒绝了登录%2：口令不对，或没有这个登录"_s.arg(where, cs.user);
    else if (error.contains(u"Connection refused"_s) || error.contains(u"could not connect"_s) ||
             error.contains(u"timeout expired"_s) || error.contains(u"No route to host"_s) ||
             error.contains(u"could not translate host name"_s))
        why = u"数据库服务器%1没有响应：服务器没有运行，或不能从本机访问"_s.arg(where);
    else
        why = error.section(u'\n', 0, 0).trimmed();
    return u"不能连接到数据库!（%1）"_s.arg(why);
}

bool prepareConnection(QSqlDatabase &db, const ConnectionSettings &cs)
{
    if (cs.engine == Engine::SQLite) {
        // A missing file would be created empty by SQLite; that is not a database of ours.
        const QFileInfo fi(cs.sqlitePath);
        if (cs.sqlitePath.isEmpty() || !fi.exists() || !fi.isFile() || !fi.isReadable())
            return false;
    }
    if (!db.open()) {
        if (cs.engine == Engine::Postgres)
            g_openRefusal = ServerRefusal(cs, db.lastError().text());
        return false;
    }
    if (cs.engine == Engine::Postgres) {
        // Before anything is read: a restore running now must not have its tables read or
        // written under it (WorkstationLock.h).
        const JoinResult joined = JoinAsWorkstation(db);
        if (joined == JoinResult::RestoreRunning)
            g_openRefusal = kRestoreRunning;
        if (joined != JoinResult::Joined)
            return false;
        // Joined, no restore runs: what one killed midway left in our folder goes.
        RemoveRestoreLeftovers(GetAppPath() + u"Data"_s);
    }
    if (cs.engine == Engine::SQLite) {
        // Reading the schema first fails fast on a file that is not SQLite at all.
        if (!runPlain(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
            return false;
    }
    // The schema is checked before anything could write to the file (switching to WAL would).
    if (!hasExpectedSchema(db))
        return false;
    for (const QString &setting : Dialect::sessionSettings(cs.engine))
        if (!runPlain(db, setting))
            return false;
    return true;
}

// The claim on the SQLite file (FileClaim.h), taken before the file is looked at: a restore or a
// compaction running now is waited for, and the file opened is the one it leaves. False (the
// refusal set) when the wait was given up or the claim cannot be had.
bool claimFile(const ConnectionSettings &cs)
{
    const QFileInfo fi(cs.sqlitePath);
    if (cs.sqlitePath.isEmpty() || !fi.absoluteDir().exists())
        return true;  // no file there: refused as such
    const bool joining = HeldClaim() == ClaimMode::None || ClaimedFile() != fi.absoluteFilePath();
    OtherWork work = OtherWork::Unknown;
    QString why;
    switch (JoinFile(fi.absoluteFilePath(), &work, &why)) {
    case ClaimResult::Held: break;
    case ClaimResult::OtherWorks: g_openRefusal = GaveUpText(work); return false;
    case ClaimResult::Failed:
        g_openRefusal = u"不能在数据库文件夹%1中建立%2（%3），请检查该文件夹是否可以写入。"_s.arg(
            QDir::toNativeSeparators(fi.absolutePath()), QFileInfo(ClaimFileOf(cs.sqlitePath)).fileName(), why);
        return false;
    }
    // Only now that no other process works on the file alone: the files of a restore or a
    // compaction killed midway are leftovers, whatever their age.
    if (joining && HeldClaim() == ClaimMode::Shared)
        RemoveRestoreLeftovers(fi.absolutePath());
    return true;
}

// The claim given back after a refused open, unless this process works on the file alone (a
// restore reopening it).
void leaveAfterRefusal()
{
    if (HeldClaim() == ClaimMode::Shared)
        LeaveFile();
}

}  // namespace

QString ConnectionFileName() { return QStringLiteral("kalmor-db.ini"); }

QString DefaultDatabasePassword() { return QStringLiteral("qvtmrp41"); }

ConnectionSettings ReadConnectionSettings(const QString &appPath)
{
    ConnectionSettings cs;
    cs.sqlitePath = appPath + QStringLiteral("Data/DB.db");
    cs.password = DefaultDatabasePassword();
    const QString file = appPath + ConnectionFileName();
    if (!QFileInfo::exists(file))
        return cs;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    const QString engine = ini.value(QStringLiteral("engine"), QStringLiteral("postgresql")).toString().trimmed().toLower();
    if (engine == QLatin1String("sqlite")) {
        const QString path = ini.value(QStringLiteral("path")).toString().trimmed();
        if (!path.isEmpty())
            cs.sqlitePath = QFileInfo(path).isAbsolute() ? path : appPath + path;
        return cs;
    }
    cs.engine = Engine::Postgres;
    cs.host = ini.value(QStringLiteral("host"), cs.host).toString();
    cs.port = ini.value(QStringLiteral("port"), cs.port).toInt();
    cs.database = ini.value(QStringLiteral("database"), cs.database).toString();
    cs.user = ini.value(QStringLiteral("user"), cs.user).toString();
    cs.password = ini.value(QStringLiteral("password"), cs.password).toString();
    return cs;
}

QString DatabaseOpenRefusal() { return g_openRefusal; }

bool OpenDatabase(const ConnectionSettings &cs)
{
    CloseDatabase();
    g_openRefusal.clear();
    g_current = cs;
    if (cs.engine == Engine::SQLite && !claimFile(cs))
        return false;
    QSqlDatabase db = makeConnection(QLatin1String(QSqlDatabase::defaultConnection), cs);
    if (!prepareConnection(db, cs)) {
        if (db.isOpen())
            qWarning().noquote() << "database refused:" << db.lastError().text();
        forgetKeptStatements();
        db.close();
        leaveAfterRefusal();
        return false;
    }
    g_depth = 0;
    g_doomed = false;
    // Columns an older database lacks are added now: without them nothing can be posted, so a
    // database that cannot take them is not opened at all.
    g_openRefusal = UpgradeOlderDatabase(cs.engine);
    if (!g_openRefusal.isEmpty()) {
        forgetKeptStatements();
        db.close();
        leaveAfterRefusal();
        return false;
    }
    // Keys an older database lacks are added now; duplicates that stand in their way are named.
    EnsureCatalogue(cs.engine);
    const QString missing = EnsureSchemaKeys(cs.engine);
    if (!missing.isEmpty())
        ShowCoreMessage(missing);
    return true;
}

bool OpenDatabase() { return OpenDatabase(ReadConnectionSettings(GetAppPath())); }

namespace {

void closeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

bool CloseDatabase()
{
    // A prepared statement belongs to its connection: gone before the connection goes.
    forgetKeptStatements();
    NumbersTrip::settleAny();  // nothing left on its way over a connection about to close
    bool whole = true;
    if (DatabaseIsOpen()) {
        if (g_current.engine == Engine::Postgres) {
            LeaveAsWorkstation(Db());
        } else {
            // As much as others still reading let through, should we not be the last. A write
            // that fails here (a full disk) leaves the log beside the file, and SQLite keeps it
            // when the connection closes: the next start takes it back.
            QSqlQuery q(Db());
            if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"))) {
                qWarning().noquote() << "last checkpoint failed:" << q.lastError().text();
                whole = !IsStorageError(q.lastError());
            }
        }
    }
    for (const QString &name : {QString(QLatin1String(QSqlDatabase::defaultConnection)), kNumbersConnection})
        closeConnection(name);
    // Held on while this process works on the file alone (a restore closes and opens it again).
    if (HeldClaim() == ClaimMode::Shared)
        LeaveFile();
    g_depth = 0;
    g_doomed = false;
    return whole;
}

QString FileNotWholeText(const QString &dbFile)
{
    const QString wal = QFileInfo(dbFile).fileName() + u"-wal"_s;
    return u"数据库文件未能写完整：磁盘已满或不能写入，最近的修改还留在它旁边的%1文件中。请不要删除或移动%1，"
           "也不要单独复制%2；腾出磁盘空间后重新启动本程序，程序会把这些修改写回数据库文件。"_s.arg(
               wal, QFileInfo(dbFile).fileName());
}

bool DatabaseIsOpen() { return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen(); }

void CheckpointDatabase()
{
    if (g_current.engine != Engine::SQLite || !DatabaseIsOpen())
        return;
    QSqlQuery q(Db());
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
        qWarning().noquote() << "checkpoint failed:" << q.lastError().text();
}

QSqlDatabase Db() { return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false); }

QSqlQuery *PreparedQuery(const QString &sql)
{
    auto it = g_kept.find(sql);
    if (it == g_kept.end()) {
        QSqlDatabase db = Db();
        if (!db.isOpen())
            return nullptr;
        if (qsizetype(g_kept.size()) >= kKeptStatements) {
            g_kept.erase(LeastUsedKept(g_kept));
        }
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            return nullptr;
        it = g_kept.emplace(sql, KeptStatement{std::move(q), 0}).first;
    }
    it->second.used = ++g_uses;
    return it->second.query.get();
}

Engine CurrentEngine() { return g_current.engine; }

const ConnectionSettings &CurrentConnection() { return g_current; }

QSqlDatabase OpenExtraConnection(const QString &name, const ConnectionSettings &cs)
{
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = makeConnection(name, cs);
    if (cs.engine == Engine::SQLite && !QFileInfo::exists(cs.sqlitePath))
        return db;
    db.open();
    return db;
}

QSqlDatabase NumbersConnection()
{
    if (g_current.engine != Engine::Postgres || !DatabaseIsOpen())
        return QSqlDatabase();
    if (QSqlDatabase::contains(kNumbersConnection)) {
        QSqlDatabase db = QSqlDatabase::database(kNumbersConnection, false);
        if (db.isOpen())
            return db;
        g_numbersKept.clear();
        NumbersTrip::forgetPrepared();
        QSqlDatabase::removeDatabase(kNumbersConnection);
    }
    QSqlDatabase db = makeConnection(kNumbersConnection, g_current);
    if (!db.open()) {
        qWarning().noquote() << "numbering connection refused:" << db.lastError().text();
        return QSqlDatabase();
    }
    // A number taken need not wait for the disk: a counter lost in a crash starts again above the
    // highest number stored.
    for (const QString &setting : Dialect::sessionSettings(Engine::Postgres) + QStringList{u"SET synchronous_commit = off"_s})
        runPlain(db, setting);
    return db;
}

QSqlQuery *NumbersQuery(const QString &sql)
{
    NumbersTrip::settleAny();  // its answer read first: the connection takes one statement at a time
    auto it = g_numbersKept.find(sql);
    if (it != g_numbersKept.end())
        return it->second.get();
    QSqlDatabase db = NumbersConnection();
    if (!db.isOpen())
        return nullptr;
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        qWarning().noquote() << sql << "refused:" << q->lastError().text();
        return nullptr;
    }
    return g_numbersKept.emplace(sql, std::move(q)).first->second.get();
}

void CloseNumbersConnection()
{
    NumbersTrip::settleAny();
    g_numbersKept.clear();
    NumbersTrip::forgetPrepared();
    closeConnection(kNumbersConnection);
}

QString ClashMessage() { return QStringLiteral("其他工作站正在修改相关数据，请稍后再试。"); }

bool IsClashError(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

bool IsUniqueViolation(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("23505") || code == QLatin1String("2067") || code == QLatin1String("1555")
        || e.databaseText().contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
}

bool IsStorageError(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    if (e.databaseText().contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
        return true;
    if (g_current.engine == Engine::Postgres || code.size() == 5) {
        // disk_full, io_error, and a database or session that only reads
        return code == QLatin1String("53100") || code == QLatin1String("58030") || code == QLatin1String("25006");
    }
    bool isNumber = false;
    const int extended = code.toInt(&isNumber);
    const int primary = extended & 0xff;
    // SQLITE_READONLY, SQLITE_IOERR, SQLITE_FULL, SQLITE_CANTOPEN with their extended codes; a
    // failed or short read (SQLITE_IOERR_READ, _SHORT_READ) is a damaged file, not a full disk.
    if (!isNumber || extended == 266 || extended == 522)
        return false;
    return primary == 8 || primary == 10 || primary == 13 || primary == 14;
}

StorageFailure CurrentStorageFailure() { return g_storage; }

void SetStorageFailure(StorageFailure s) { g_storage = s; }

bool NoteStatementError(const QSqlError &e)
{
    if (IsStorageError(e) && g_storage == StorageFailure::None)
        g_storage = StorageFailure::Pending;
    Action *action = detail::RunningAction();
    if (action && action->clashed())
        return true;  // what failed after a clash failed because of it (the transaction is void)
    const bool uniqueClash =
        action && action->countsUniqueViolations() && g_current.engine == Engine::Postgres && IsUniqueViolation(e);
    if (!IsClashError(e) && !uniqueClash)
        return false;
    if (action) {
        action->clash();
        return true;
    }
    qWarning().noquote() << "clash outside an action:" << e.text();
    ShowCoreMessage(ClashMessage());
    return true;
}

// The temporary bridge (Database.h).
void NoteActionClash()
{
    if (Action *action = detail::RunningAction())
        action->clash();
}

bool ActionClashed()
{
    const Action *action = detail::RunningAction();
    return action && action->clashed();
}

quint64 ActionRetries() { return g_retries; }


namespace detail {

bool AgainAfterClash(int attempt)
{
    if (attempt + 1 >= kActionTries) {
        ShowCoreMessage(ClashMessage());
        return false;
    }
    ++g_retries;
    // Workstations that clashed on the same rows must not come back in step: a random pause,
    // longer with every clash.
    QThread::msleep(2 + QRandomGenerator::global()->bounded(10 * (attempt + 1)));
    return true;
}

}  // namespace detail

void SetFailureInjector(FailureInjector f) { g_injector = std::move(f); }

bool InjectedFailure(const QString &sql) { return g_injector && g_injector(sql); }

bool FailureInjectorSet() { return bool(g_injector); }

Transaction::Transaction(Begin begin, Trip *trip)
{
    // The outermost guard's round trips: its owner's, else its own.
    const auto openTrip = [this, trip] {
        if (!trip)
            m_ownTrip = std::make_unique<Trip>();
        m_trip = trip ? trip : m_ownTrip.get();
        m_trip->end();
        OpenTrip(m_trip);
    };
    if (g_depth == 0 && begin == Begin::WithFirstStatement && CurrentEngine() == Engine::Postgres) {
        g_storage = StorageFailure::None;
        m_outer = true;
        g_doomed = false;
        ++g_depth;
        m_began = true;
        openTrip();
        m_trip->beginWithFirstStatement();
        return;
    }
    if (g_depth == 0) {
        g_storage = StorageFailure::None;
        QSqlDatabase db = Db();
        QSqlQuery q(db);
        if (!q.exec(Dialect::beginTransaction())) {
            qWarning().noquote() << "BEGIN failed:" << q.lastError().text();
            NoteStatementError(q.lastError());  // a database that cannot be written refuses even this
            return;
        }
        m_outer = true;
        g_doomed = false;
        openTrip();
    }
    ++g_depth;
    m_began = true;
}

Transaction::~Transaction()
{
    if (m_began && !m_done)
        rollback();
    if (m_trip)
        CloseTrip(m_trip);
}

bool Transaction::commit() { return commitNow(); }

void Transaction::rollback() { rollbackNow(); }

bool Transaction::commitNow()
{
    if (!m_began || m_done)
        return false;
    m_done = true;
    --g_depth;
    if (!m_outer)
        return !g_doomed;
    QSqlDatabase db = Db();
    QSqlQuery q(db);
    // Writes still waiting in a batch go with the COMMIT, in one trip where the engine takes it.
    bool committed = false;
    const bool written = g_doomed || m_trip->commit(&committed);
    m_trip->end();
    CloseTrip(m_trip);
    if (committed && !g_doomed)
        return true;
    if (g_doomed || !written || InjectedFailure(QStringLiteral("COMMIT")) || !q.exec(QStringLiteral("COMMIT"))) {
        if (q.lastError().isValid())
            NoteStatementError(q.lastError());
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        g_doomed = false;
        return false;
    }
    return true;
}

void Transaction::rollbackNow()
{
    if (!m_began || m_done)
        return;
    m_done = true;
    --g_depth;
    if (!m_outer) {
        g_doomed = true;
        return;
    }
    const bool began = !m_trip->beginWaits();
    m_trip->end();
    CloseTrip(m_trip);
    if (began) {
        QSqlDatabase db = Db();
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    g_doomed = false;
}

bool Transaction::active() { return g_depth > 0; }

}  // namespace kalmor
