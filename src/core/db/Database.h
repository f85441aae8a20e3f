#pragma once
// The program's one connection to its database, and what stays with it from one action to the
// next. A user action keeps its own state in its Action (core/db/Action.h: its transaction and
// round trips, its locks, its operator, its outcome); what outlives an action is the
// connection's, and it is all here:
//   - where the database is (g_current), and why the last open refused it (g_openRefusal);
//   - the kept prepared statements of the connection: Database.cpp (g_kept, PreparedQuery),
//     PgKept.cpp (g_prepared on g_conn), SqliteKept.cpp (g_kept on g_db);
//   - the numbering connection and its statements: Database.cpp (g_numbersKept), NumbersTrip.cpp
//     (g_numbersPrepared, the trip still on its way g_onItsWay);
//   - the transaction open on the connection: its nesting (g_depth, g_doomed, Database.cpp), its
//     trip (g_open, StatementBatch.cpp) and the action running in it (g_running, Action.cpp);
//   - the last action's storage failure, said once by whoever says it first (g_storage,
//     CurrentStorageFailure below);
//   - the session's operator (CurCZYID, set by the login; an action copies it when it begins);
//   - test hooks and counters: the failure injector (g_injector), the retries after a clash
//     (g_retries), the batches sent one by one (g_oneByOne, StatementBatch.cpp), the last
//     statement's fault (g_lastFault, Sql.cpp).
#include <memory>
#include "core/db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <functional>

namespace kalmor {

// The operator logged in (OperatorList ID; 0 before the login).
extern int CurCZYID;

// Where the database is. Without a connection file beside the executable it is the SQLite
// file Data/DB.db; with one, a PostgreSQL server.
struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    QString sqlitePath;
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("kalmor");
    QString user = QStringLiteral("kalmor");
    QString password;
};

// Name of the optional connection file beside the executable.
QString ConnectionFileName();
// The database password the program has always used; the connection file may set another.
QString DefaultDatabasePassword();

ConnectionSettings ReadConnectionSettings(const QString &appPath);

// Opens the one connection of the process and checks that it holds every table and column the
// program uses. False (and nothing written) for a missing or foreign file or an unreachable server.
// On SQLite the process claims the file first (FileClaim.h), waiting while another process
// restores or compacts it; the files a restore killed midway left are removed then.
bool OpenDatabase(const ConnectionSettings &cs);
bool OpenDatabase();  // from the settings beside GetAppPath()
// After a refused open: what to tell the user instead of "cannot connect" (a restore is running
// on the server, or an older database whose tables this login may not upgrade); empty when the
// database could not be reached or is not one of ours.
QString DatabaseOpenRefusal();
// Closes every connection of the process to the database (the program's and the numbering
// one). On SQLite the last connection to close folds the log into the file and removes it, so
// Data/DB.db alone holds the books, and the claim on the file is given back (FileClaim.h);
// on PostgreSQL the workstation's lock is given back first. False when the log could not be
// written into the file (a full disk): it stays beside the file, which alone is not whole then.
bool CloseDatabase();
// What the program says at its end then (FileNotWholeText(Data/DB.db)).
QString FileNotWholeText(const QString &dbFile);
bool DatabaseIsOpen();
// Copies what the SQLite log holds into the database file itself, as far as other programs
// reading it allow and without waiting for them, so that a copy of the file alone holds the
// books. Nothing on PostgreSQL.
void CheckpointDatabase();

QSqlDatabase Db();
// The statements the program runs again and again (writing lines, posting stock and balances,
// settlement) are prepared once per connection and kept: the query kept for a statement text on
// the program's connection, prepared on first use; nullptr when the database refuses to prepare
// it (or there is no connection). The caller binds every value by position, runs it, reads what
// it needs and finishes it before anything else runs it: an unfinished statement would stay open
// across a savepoint or a COMMIT on SQLite. The least used are dropped beyond a few hundred;
// closing the connection drops them all.
QSqlQuery *PreparedQuery(const QString &sql);

// Of a cache of kept statements (by text, each with the count `used` of its last use), the
// entry used longest ago: the one that makes room for a new statement. Statements built per
// document (IN lists of its goods) are the ones that do not come back.
template <typename Cache>
typename Cache::iterator LeastUsedKept(Cache &cache)
{
    return std::min_element(cache.begin(), cache.end(),
                            [](const auto &a, const auto &b) { return a.second.used < b.second.used; });
}
Engine CurrentEngine();
const ConnectionSettings &CurrentConnection();

// Opens a separate named connection with the same settings (restore compares two databases).
QSqlDatabase OpenExtraConnection(const QString &name, const ConnectionSettings &cs);

// A second connection of the process to the same PostgreSQL database, in autocommit: document
// numbers are drawn there, so a number is taken at once and never waits on (or holds) another
// workstation's open action. Opened on first use, closed with the program's connection. An
// invalid handle when it cannot be opened (or on SQLite, which never needs it).
QSqlDatabase NumbersConnection();
// A statement kept prepared on that connection, as PreparedQuery does on the program's; nullptr
// when there is no such connection or the statement is refused.
QSqlQuery *NumbersQuery(const QString &sql);
// Closes that connection alone (it opens again on next use): a restore counts every other
// session on the server as someone still connected.
void CloseNumbersConnection();

// Tests steer chosen statements: the injector sees each statement before it runs and returns
// true to make it fail as if the database had refused it. It may also hold the statement back
// (wait inside the call until the test lets it go), so that a test can make another workstation
// act at exactly that point of an action: the race tests pause a worker there.
using FailureInjector = std::function<bool(const QString &sql)>;
void SetFailureInjector(FailureInjector f);
bool InjectedFailure(const QString &sql);

// Several workstations on one PostgreSQL database: an action runs through RunAction
// (core/db/Action.h), which runs it again when one of its statements clashes with another
// workstation (the server's deadlock or serialization failure, or a unique key another workstation
// has just taken), and gives up with this after a few clashes in a row.
QString ClashMessage();  // "其他工作站正在修改相关数据，请稍后再试。"
// Whether the error is a clash with another workstation (deadlock, serialization failure).
bool IsClashError(const QSqlError &e);
bool IsUniqueViolation(const QSqlError &e);
// Whether the error says the database could not be written: its disk (the server's, on
// PostgreSQL) is full, a write to it failed, or it is read-only. Nothing the user typed is wrong.
bool IsStorageError(const QSqlError &e);
// What the user is told then: the same words whatever the action was (a save here, a restore
// and a backup in their own units), then what did not happen.
inline const QString kStorageFull = QStringLiteral("磁盘已满或数据库不能写入");
inline const QString kStorageFailed = kStorageFull + QStringLiteral("，数据没有保存。请腾出磁盘空间（或检查数据库）后再试。");
// Whether a statement of the current action (since its transaction began) failed so: noted by
// NoteStatementError (Pending), then said once by whoever says it first (Shown). The windows'
// generic "录入的资料有重复或无效,请检查!" that follows such a failure gives way to it (ui/Messages).
enum class StorageFailure { None, Pending, Shown };
StorageFailure CurrentStorageFailure();
void SetStorageFailure(StorageFailure s);
// Called by the statement runners with every failed statement's error: true when the error is a
// clash (or follows from one) that the running action retries (it is that action's outcome:
// Action::clashed), so that no message is shown for it. A clash outside any action shows
// ClashMessage() itself and answers true as well.
bool NoteStatementError(const QSqlError &e);
// TEMPORARY BRIDGE (see StatementBatch.h), for the books' steps that do not take their Action
// yet: a clash of the action running on the connection, and whether it clashed.
void NoteActionClash();
bool ActionClashed();
// How many times actions were run again after a clash since the program started.
quint64 ActionRetries();

class Trip;

// One transaction. Nested guards join the outer one; a guard that ends without commit() dooms the
// whole transaction, which the outermost guard then rolls back. A user action holds its
// transaction through its Action (core/db/Action.h); a guard of its own is for work outside the
// actions (a window's layout, the maintenance tools).
class Transaction {
public:
    // WithFirstStatement (PostgreSQL, an outermost guard): BEGIN is not a round trip of its own
    // but goes with the transaction's first statements; its writes wait from the start
    // (DeferWritesToCommit). Only for code whose every statement goes through the SQL helpers
    // (core/db/Sql.h), which send what waits first: a statement run otherwise would run outside it.
    enum class Begin { Now, WithFirstStatement };
    // `trip`: the round trips of the transaction when outermost, kept by its owner (the action);
    // none: the guard keeps its own.
    explicit Transaction(Begin begin = Begin::Now, Trip *trip = nullptr);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool ok() const { return m_began; }
    bool commit();
    void rollback();
    // The round trips of the transaction (the outermost guard's; none for a guard within another).
    Trip *trip() const { return m_trip; }

    static bool active();

private:
    bool commitNow();
    void rollbackNow();
    bool m_began = false;
    bool m_done = false;
    bool m_outer = false;
    Trip *m_trip = nullptr;
    std::unique_ptr<Trip> m_ownTrip;
};

}  // namespace kalmor
