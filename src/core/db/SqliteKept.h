#pragma once
// The kept statements of the program's connection on SQLite, run through the library itself.
// Qt's driver binds every value through a name it makes for the position ("?" is ":0", ":1" ...)
// and a hash of those names: for the insert of a document's lines, hundreds of values, binding
// cost more than SQLite took to insert them. Here each statement is prepared once and its values
// go straight to their positions. Rows come back as Qt's driver would give them: the same field
// names and types, the same value types, NULL as a null text.
#include "core/db/Sql.h"

#include <functional>

struct sqlite3_stmt;

namespace kalmor {

// Runs the statement this way when the program's connection is on SQLite and the statement
// prepares as one statement taking these values: true, with `out` filled. False when it has not
// run and Qt's driver is to run it (and say what is wrong with it).
bool RunKeptOnSqlite(const QString &sql, const Params &params, qsizetype limit, KeptResult &out);

// As RunKeptOnSqlite, the rows handed to `row` one by one as the statement stands on each (read
// with sqlite3_column_*) instead of kept in `out`: for reads of thousands of rows that their
// caller turns into its own structures, without a value made of every cell on the way. A step
// that fails after some rows leaves `out` not run: the caller drops what it was handed.
bool StepKeptOnSqlite(const QString &sql, const Params &params, const std::function<void(sqlite3_stmt *)> &row,
                      KeptResult &out);
// A column of the row a statement stands on, as RunKeptOnSqlite gives it.
QVariant SqliteColumnValue(sqlite3_stmt *stmt, int column);

// The connection closes: its statements are finalized first (SQLite keeps a connection with
// statements open).
void ForgetSqliteKept();

// Binds a value at position i (from 1) the way Qt's SQLite driver does, so that the statement
// stores and compares what it would there (a date as its ISO text, a whole number as an integer).
int BindSqliteValue(sqlite3_stmt *stmt, int i, const QVariant &v);

}  // namespace kalmor
