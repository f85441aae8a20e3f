#pragma once
// Several reads of the same columns run as one statement: each a SELECT with its own WHERE, order
// and limit, joined with UNION ALL, the rows handed back to each read apart. On PostgreSQL every
// statement is a round trip to the server, and a posting that needs a look-up per goods item (the
// lines before its book, the latest receipt before it) pays one for each; read together they
// cost one, whatever the number of goods. SQLite, in the program, runs each read alone.
#include "core/db/Sql.h"

namespace kalmor {

struct OneRead {
    QString sql;  // a SELECT; its ORDER BY and LIMIT apply to its own rows
    Params params;
};

// The rows of each read, in the order of `reads`; within a read, in the order its statement gives
// them when it has no more than one row, else unordered (the caller sorts). False after the
// message when the statement failed.
bool ReadTogether(const QList<OneRead> &reads, QList<SqlRows> &rows);

}  // namespace kalmor
