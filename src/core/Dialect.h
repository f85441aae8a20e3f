#pragma once
#include <QString>

namespace kalmor {

enum class Engine { SQLite, Postgres };

// The few places where SQLite and PostgreSQL want different text. Everything else is one SQL.
namespace Dialect {

Engine engine();

// Column type of an autonumber key.
QString identityColumn(Engine e);

// The case-insensitive LIKE operator (SQLite's LIKE already ignores ASCII case).
QString ilike();

// "BEGIN IMMEDIATE" takes SQLite's write lock up front, so two workstations never deadlock
// upgrading a read lock; PostgreSQL locks rows as it goes.
QString beginTransaction();

// Statement that moves an identity sequence past rows inserted with explicit keys.
QString resyncIdentity(Engine e, const QString &table);

}  // namespace Dialect

// "%text%" with %, _ and the escape character escaped; pair it with LikeEscapeClause().
QString LikeContains(const QString &text);
QString LikeEscapeClause();  // " ESCAPE '\'"

}  // namespace kalmor
