#pragma once
// A batch of statements sent together. On PostgreSQL they go over the connection's libpq handle
// in pipeline mode: every statement is sent before the first answer is read, one round trip for
// the lot (a workstation on a shop's network pays each round trip, and holds its locks across
// them). On SQLite, where a statement costs no trip, they simply run one after the other. Either
// way they run in order, the first that fails stops the rest, and it is reported as ExecSQLText
// reports a failure (the clash noted for the action to run again, a full disk said as such).
//
// The document store sends its writes so: once a document is written and its posting begins
// (DeferWritesToCommit), the writes that follow wait, and go with the next statement that reads
// (which needs them done) or with the COMMIT. What a check reads is never held back, but a read
// known in advance (ReadAhead) may go ahead with the writes, its answer kept until it is taken.
#include "core/db/PgKept.h"
#include "core/db/Sql.h"

#include <QHash>

#include <optional>
#include <source_location>

namespace kalmor {

struct BatchStatement {
    QString sql;
    Params params;       // none: a plain command (COMMIT)
    int expectRows = -1;  // the rows it must change, else the batch fails, quietly; -1: any
    qsizetype limit = 0;  // rows kept of a read (0: all)
    int ticket = 0;       // a read sent ahead (ReadAhead): its answer is kept under this
    std::source_location where{};  // the step that queued it (line 0: none known)
};

// A statement that failed after it was queued (at the next read or the COMMIT): its text and the
// step that queued it ("DocRows.cpp:320 in insertHeader").
struct FailedWrite {
    QString sql;
    QString step;
};
QString StepOf(const std::source_location &where);

class StatementBatch {
public:
    void add(const QString &sql, const Params &params, int expectRows = -1, qsizetype limit = 0);
    void add(const BatchStatement &statement);
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }
    const QList<BatchStatement> &items() const { return m_items; }

    // Runs them, and COMMIT after them with `commit` where the engine takes it in the same trip
    // (*committed tells; otherwise the caller commits). False when one failed (said, or the clash
    // noted) or changed other rows than it had to; results() then holds what ran. `ahead`:
    // statements sent on their way before (PgKept) whose answers come first.
    bool run(bool commit = false, bool *committed = nullptr, PgSentAhead *ahead = nullptr);
    const QList<KeptResult> &results() const { return m_results; }
    // Whether the i-th statement ran and changed the rows it had to.
    bool wentThrough(qsizetype i) const;
    // The last statement's failure is its caller's to report (a read sent with the writes).
    void leaveLastToCaller() { m_lastToCaller = true; }
    // The first statement that did not go through (of the first `count`), after run(); none when
    // every one did.
    std::optional<qsizetype> firstStopped(qsizetype count) const;

private:
    bool m_lastToCaller = false;
    QList<BatchStatement> m_items;
    QList<KeptResult> m_results;
};

// The round trips of one transaction: the writes that wait for the next statement that reads (or
// the COMMIT), the reads sent ahead with them and their answers until taken, the statements sent
// on their way ahead (ship). An action owns it (core/db/Action.h; a plain outermost Transaction
// guard its own), and the connection's statements go through it while that transaction is open
// (OpenTrip); it ends with the transaction, and nothing of it outlives the action but the write
// that failed (failedWrite).
class Trip {
public:
    Trip();
    ~Trip();
    Trip(const Trip &) = delete;
    Trip &operator=(const Trip &) = delete;

    // Writes wait from now on (DeferWritesToCommit); the BEGIN too (BeginWithFirstStatement).
    void deferWrites();
    void beginWithFirstStatement();
    bool deferring() const { return m_active; }
    bool beginWaits() const { return m_beginWaits; }
    bool failed() const { return m_failed; }
    bool hasWaiting() const;

    // Queues the write when writes wait; false when it must run now.
    bool defer(const QString &sql, const Params &params, int expectRows = -1, std::source_location where = {});
    // As ShipDeferredWrites, FlushDeferredWrites, CommitDeferredWrites below.
    void ship();
    bool flush(const BatchStatement *then = nullptr, KeptResult *thenResult = nullptr);
    bool commit(bool *committed);
    // The transaction begins anew or ends: nothing waits, nothing is kept.
    void end();

    // As ReadAhead and TakeReadAhead below: a ticket of this trip, its answer once.
    int readAhead(const QString &sql, const Params &params, std::source_location where = {});
    bool take(int ticket, KeptResult &out);
    // A read many steps of the action answer from (the settings): sent ahead once under `name`,
    // its rows kept until the trip ends or forgetNamed. None when it was not sent or failed.
    void readAheadNamed(const QString &name, const QString &sql, const Params &params);
    const SqlRows *named(const QString &name);
    void forgetNamed(const QString &name);

    // How many statements are on their way ahead, their answers not read yet.
    qsizetype onTheirWay() const;
    // The queued statement that failed in this trip, kept past its end for the action's outcome.
    const std::optional<FailedWrite> &failedWrite() const { return m_failedWrite; }

private:
    void keepAnswers(const StatementBatch &batch);
    void noteStopped(const StatementBatch &batch, qsizetype queued);
    void appendWaiting(StatementBatch &batch) const;
    void forgetWaiting();
    StatementBatch takeWaiting();

    struct Named {
        int ticket = 0;  // not taken yet
        SqlRows rows;
    };
    bool m_active = false;
    bool m_failed = false;
    bool m_beginWaits = false;  // the transaction's BEGIN goes with the first statements sent
    StatementBatch m_waiting;
    StatementBatch m_shipped;  // sent ahead of what waits (ship), not yet answered
    PgSentAhead m_sentAhead;   // the same on the connection's pipeline
    QHash<int, KeptResult> m_answers;  // reads sent ahead, by ticket, until taken
    int m_tickets = 0;
    QHash<QString, Named> m_named;
    std::optional<FailedWrite> m_failedWrite;
};

// The outermost transaction opens on the connection with its trip, and closes.
void OpenTrip(Trip *trip);
void CloseTrip(Trip *trip);
// The trip of the transaction open on the connection; none outside one.
Trip *OpenTripOfConnection();

// TEMPORARY BRIDGE, to go once every step of an action takes its Action (core/db/Action.h) and
// sends through action.trip(): the free functions below reach the open trip through the
// connection. The SQL helpers (core/db/Sql.h) queue and flush through them, and the books' steps
// still send their reads ahead so.
//
// The trip of the running action while its writes wait: what its steps send ahead goes there.
// None outside such an action.
Trip *RunningTrip();

// How many batches went one statement after the other on PostgreSQL, each a round trip, since
// the program started: a value or a result of a kind the kept way cannot take holds back the whole
// batch it is in. Tests check that the store's actions never do.
quint64 BatchesSentOneByOne();

// Whether a test steers statements now (SetFailureInjector): a batch then runs one statement
// after the other, each seen by the injector just before it runs, never several on their way at
// once.
bool FailureInjectorSet();

// The writes of the running transaction wait from here until a statement reads or the
// transaction ends: ExecSQLText and ExecSQLExpecting queue their statement (with values) instead
// of running it. Ends with the transaction (Transaction begins, commits or rolls back).
void DeferWritesToCommit();
// Queues the write when writes wait; false when it must run now.
bool DeferWrite(const QString &sql, const Params &params, int expectRows = -1, std::source_location where = {});
bool HasDeferredWrites();
// What waits goes on its way now, for the server to run while the action works out what follows;
// its answers are read with the next statement that reads, or the COMMIT, as if it had waited.
// Where it cannot go so (SendKeptAheadOnPg), it waits.
void ShipDeferredWrites();
// Sends what waits, and with it (last, in the same trip) the statement `then` when given, whose
// result goes to *thenResult. False when a waiting write failed (said): `then` has not run.
bool FlushDeferredWrites(const BatchStatement *then = nullptr, KeptResult *thenResult = nullptr);
// Whether a waiting write failed in this transaction: whatever fails after it fails for that.
bool DeferredWriteFailed();
// The transaction commits: what waits is sent with the COMMIT. False when something failed (the
// transaction must be rolled back); *committed when the COMMIT went in the same trip.
bool CommitDeferredWrites(bool *committed);
// The transaction begins or rolls back: nothing waits any more.
void EndDeferredWrites();
// A transaction whose BEGIN waits, to go first with whatever is sent next (its writes wait from
// now, as after DeferWritesToCommit); BeginStillWaits while nothing was sent.
void BeginWithFirstStatement();
bool BeginStillWaits();

// A read the running action will need, sent with the writes that wait (with the next statement
// that reads, or the COMMIT) instead of in a trip of its own. Whoever queues it must know that
// nothing the action writes before the answer is taken changes what it reads. A ticket (never 0)
// for TakeReadAhead; 0 when writes do not wait (no action running): then read it when needed.
// The statement must take at least one value.
int ReadAhead(const QString &sql, const Params &params,
              std::source_location where = std::source_location::current());
// The answer of a read sent ahead, once: what waits is sent now when it has not gone yet. False
// when there is none (a ticket of 0, taken already, or of an action that ended) or a statement
// sent with it failed (said): then whatever the caller reads next fails too.
bool TakeReadAhead(int ticket, KeptResult &out);
// The rows of a read sent ahead, taken by its ticket; read now where there is no answer to take
// (a ticket of 0: the read did not go ahead). *ok is false when it failed (said).
SqlRows TakeReadAheadOrRead(int ticket, const QString &sql, const Params &params, bool *ok);
// How many statements of the running action are on their way ahead (ShipDeferredWrites).
qsizetype DeferredWritesOnTheirWay();

}  // namespace kalmor
