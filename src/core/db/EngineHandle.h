#pragma once
// The database engine's own handle of the program's connection, for the few places that talk
// to the engine directly (EngineRows: large results; BulkInsert: COPY). Qt's SQLite and
// PostgreSQL drivers load the same system libraries this program links, so the handle is theirs.

struct pg_conn;
struct sqlite3;
class QSqlDatabase;

namespace kalmor {

// nullptr unless the connection is open on that engine.
pg_conn *PgHandle();
// The same of another connection the program opened (the numbering connection).
pg_conn *PgHandleOf(const QSqlDatabase &db);
sqlite3 *SqliteHandle();
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);

}  // namespace kalmor
