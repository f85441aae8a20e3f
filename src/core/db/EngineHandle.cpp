#include "core/db/EngineHandle.h"

#include "core/db/Database.h"

#include <QSqlDriver>

namespace kalmor {

namespace {

// Qt's drivers hand their handle over as a QVariant of the handle's pointer type, named as the
// driver was built: the struct's name or its typedef.
template <typename Handle>
Handle *handleOf(const QSqlDatabase &db, const char *typeName, const char *otherName)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), typeName) != 0 && qstrcmp(h.typeName(), otherName) != 0))
        return nullptr;
    return *static_cast<Handle *const *>(h.constData());
}

}  // namespace

pg_conn *PgHandle() { return handleOf<pg_conn>(Db(), "pg_conn*", "PGconn*"); }

pg_conn *PgHandleOf(const QSqlDatabase &db) { return handleOf<pg_conn>(db, "pg_conn*", "PGconn*"); }

sqlite3 *SqliteHandle() { return handleOf<sqlite3>(Db(), "sqlite3*", "sqlite3*"); }

sqlite3 *SqliteHandleOf(const QSqlDatabase &db) { return handleOf<sqlite3>(db, "sqlite3*", "sqlite3*"); }

}  // namespace kalmor
