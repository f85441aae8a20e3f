#pragma once
#include <QString>
#include <QStringList>

namespace kalmor {

enum class Engine { SQLite, Postgres };

// The few places where SQLite and PostgreSQL want different text. Everything else is one SQL.
namespace Dialect {

Engine engine();

// Column type of an autonumber key.
QString identityColumn(Engine e);

// The case-insensitive LIKE operator (SQLite's LIKE already ignores ASCII case).
QString ilike();

// A column tested on each row rather than sought through an index: "column+0" on SQLite, whose
// planner then reads another index (or the table in ID order) and keeps to it; the column itself
// on PostgreSQL, whose planner chooses from its statistics, which an expression would hide.
QString testedOnEachRow(const QString &column);

// "BEGIN IMMEDIATE" takes SQLite's write lock up front, so two workstations never deadlock
// upgrading a read lock; PostgreSQL locks rows as it goes.
QString beginTransaction();

// Appended to a SELECT that reads rows the transaction then decides on: " FOR UPDATE" on
// PostgreSQL, which locks them until the commit and waits for (and then reads) what another
// transaction holding them commits; nothing on SQLite, whose write lock the transaction already
// holds.
QString lockRows();

// What the program's connection sets for itself once it is open. SQLite: the write-ahead journal
// and full syncs. PostgreSQL: random reads priced as the disks and caches of today price them
// (1.1, not the server default 4, which dates from spinning disks): with 4 the planner reads every
// header of years of documents for a month's report (100-170 ms on a million lines, against
// 13 ms), and reading whole histories plans no worse. And no parallel workers: a report over
// years of lines (库存汇总表 groups 774,000 of them) was planned across three processes that each
// start afresh and build one hash table together, which took 4-6 s of a busy server against
// 0.9-1.4 s on one core, and took cores from the other workstations' postings; a statement of
// the program is either small or streams its rows, and is run on one core.
QStringList sessionSettings(Engine e);

// Statement that moves an identity sequence past rows inserted with explicit keys.
QString resyncIdentity(Engine e, const QString &table);

}  // namespace Dialect

// "%text%" with %, _ and the escape character escaped; pair it with LikeEscapeClause().
QString LikeContains(const QString &text);
QString LikeEscapeClause();  // " ESCAPE '\'"

}  // namespace kalmor
