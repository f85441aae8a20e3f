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

// The case-insensitive LIKE operator, put between a text and its pattern ("CKMC %1 ?"). Both
// engines ignore the case of the ASCII letters alone: SQLite's LIKE knows no other, and
// PostgreSQL's ILIKE, which lowers by the database's locale (where "İ" becomes "i", so that a
// search for it finds "plain"), compares under the C collation, which lowers ASCII alone.
QString ilike();

// The headers (alias D) that meet a condition on their own row, for a statement that reads them
// in ID order. SQLite: "D.ID IN (SELECT D.ID FROM DJ D WHERE condition)": the IDs are gathered
// first through whichever index of the headers serves the condition (category and date for a
// range, partner, ...), and SQLite walks that list in ID order, so the rows need no sort and a
// day reads only the day's headers. Written on the headers themselves, SQLite either sought the
// category's index and sorted every row after, or tested every header of the book to keep the
// order (a day of 销售明细表 read 200,000 headers for 30 of them). PostgreSQL: the condition
// itself, which its planner weighs from its statistics; a sub-select there is joined after the
// other tables and read the whole book.
QString headersInIdOrder(const QString &condition);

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
// 13 ms), and reading whole histories plans no worse. Parallel workers are left to the server's
// own settings: a report over years of lines (库存汇总表 groups a million of them) runs faster
// on a quiet server with the two workers it plans by default, and a server whose cores the
// workstations' postings need is set to plan without them once, for every session (README).
QStringList sessionSettings(Engine e);

// Statement that moves an identity sequence past rows inserted with explicit keys.
QString resyncIdentity(Engine e, const QString &table);

// An expression giving the next place in the order of posting (DJ.SHXH), above every place
// handed out: PostgreSQL draws it from its sequence (workstations never share one, and the action
// draws it once it holds its locks, so on every stock row the places follow the postings);
// SQLite, whose one writer at a time holds the file, takes the one above the last.
QString nextPostingPlace(Engine e);

}  // namespace Dialect

// "%text%" with %, _ and the escape character escaped; pair it with LikeEscapeClause().
QString LikeContains(const QString &text);
QString LikeEscapeClause();  // " ESCAPE '\'"

// A text with its letter case folded as ilike() folds it: A-Z become a-z, every other character
// stays as it is (the Kelvin sign is no "k", the long s no "s", "İ" no "i"). A filter run in
// memory folds both sides with it, so that a box finds what the same words find in a report.
QString LikeFolded(const QString &text);

}  // namespace kalmor
