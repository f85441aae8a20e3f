#pragma once
// The kept statements of the program's connection on PostgreSQL, run over libpq's extended
// protocol. Qt's driver runs a prepared statement as "EXECUTE name (values)": every value is
// written into SQL text, and the server parses that text again on every run, which for the
// insert of a document's lines (hundreds of values) cost more than the insert. Here a statement
// is prepared on the server once per connection and each run sends only its values, as text the
// server reads straight into the parameters' types (inferred from the statement, as for Qt's).
// Rows come back as Qt's driver would give them: the same value types, the same field names.
#include "core/db/Sql.h"

#include <vector>

struct pg_conn;

namespace kalmor {

// Runs the statement this way when the program's connection is on PostgreSQL and free, and
// every value and result column is of a type converted here (numbers, texts, dates, booleans):
// true, with `out` filled. False when it has not run and Qt's driver is to run it.
bool RunKeptOnPg(const QString &sql, const Params &params, qsizetype limit, KeptResult &out);

// Runs the statements one after the other in one round trip (libpq's pipeline mode), and COMMIT
// after them with `commit`: every statement is sent before the first answer is read. A statement
// not prepared on the connection yet is prepared and described (once per connection) in the same
// pipeline, ahead of the batch, so that the first run takes no more trips than the next. A
// statement prepared so whose rows hold a type not converted here gives them this once as text,
// and goes through Qt's driver from then on. The server skips
// what follows a statement that failed; `out` holds a result for every statement, the skipped
// ones not run and said (`said`). True when they ran this way; false when they have not run at
// all (not on PostgreSQL, a value or result column of a type not converted here, or a test
// steering statements: FailureInjectorSet).
//
// `ahead`: statements sent before (SendKeptAheadOnPg) whose answers this batch reads first.
struct BatchStatement;
struct PgSentAhead;
bool RunKeptBatchOnPg(const QList<BatchStatement> &items, QList<KeptResult> &out, PgSentAhead *ahead = nullptr);

// Statements on their way down the connection's pipeline, their answers not read yet: held by
// whoever sent them (the trip of the running action, StatementBatch), given to the batch that
// reads them.
struct PgPrepared;
struct PgSentAhead {
    pg_conn *conn = nullptr;
    std::vector<const PgPrepared *> kept;  // nullptr: a plain command (BEGIN)
    std::vector<qsizetype> limits;
    qsizetype size() const { return qsizetype(kept.size()); }
};

// Sends the statements down the connection's pipeline now, for the server to run while the
// program goes on, and leaves their answers to the next RunKeptBatchOnPg given `ahead`, whose
// first statements they must be (the rest follow them down the same pipeline). Only statements
// prepared already go so. False when they have not gone (not on PostgreSQL, a statement not
// prepared yet or of a kind not converted here, a test steering statements). While they are on
// their way nothing but that batch, or DropKeptAheadOnPg, may use the connection. When that batch
// cannot go this way (false), `out` holds the answers of those ahead and no more: the rest have
// not run.
bool SendKeptAheadOnPg(const QList<BatchStatement> &items, PgSentAhead &ahead);
// The transaction rolls back: the statements on their way are answered and their answers dropped.
void DropKeptAheadOnPg(PgSentAhead &ahead);

// The round trips taken here on the program's connection so far: statements run, batches and
// statements sent ahead (each answered at one sync), and statements prepared one at a time.
quint64 PgKeptTrips();

// The connection closes: its server-side statements go with it.
void ForgetPgKept();

}  // namespace kalmor
