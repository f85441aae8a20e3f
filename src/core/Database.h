#pragma once
#include "core/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace kalmor {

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
bool OpenDatabase(const ConnectionSettings &cs);
bool OpenDatabase();  // from the settings beside GetAppPath()
void CloseDatabase();
bool DatabaseIsOpen();

QSqlDatabase Db();
// The statements the program runs again and again (writing lines, posting stock and balances,
// settlement) are prepared once per connection and kept: the query kept for a statement text on
// the program's connection, prepared on first use; nullptr when the database refuses to prepare
// it (or there is no connection). The caller binds every value by position, runs it, reads what
// it needs and finishes it before anything else runs it: an unfinished statement would stay open
// across a savepoint or a COMMIT on SQLite. The least used are dropped beyond a few hundred;
// closing the connection drops them all.
QSqlQuery *PreparedQuery(const QString &sql);
Engine CurrentEngine();
const ConnectionSettings &CurrentConnection();

// Opens a separate named connection with the same settings (restore compares two databases).
QSqlDatabase OpenExtraConnection(const QString &name, const ConnectionSettings &cs);

// Tests make a chosen statement fail: the injector sees each statement before it runs and
// returns true to make it fail as if the database had refused it.
using FailureInjector = std::function<bool(const QString &sql)>;
void SetFailureInjector(FailureInjector f);
bool InjectedFailure(const QString &sql);

// One user action, one transaction. Nested guards join the outer one; a guard that ends
// without commit() dooms the whole action, which the outermost guard then rolls back.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool ok() const { return m_began; }
    bool commit();
    void rollback();

    static bool active();

private:
    bool m_began = false;
    bool m_done = false;
    bool m_outer = false;
};

}  // namespace kalmor
