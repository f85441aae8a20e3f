#pragma once
// One user action (saving, auditing or deleting a document, saving or deleting a master record,
// an import ...), one attempt at a time. RunAction makes an Action for each attempt and hands it
// to the attempt, which does all its work through it: its transaction, its round trips (Trip),
// its locks, the operator it acts for, and how it ended. A clash with another workstation is the
// action's own outcome (clashed()), read by its runner, which then runs the attempt again from
// the caller's unchanged input after a short random pause; after a few clashes in a row it gives
// up with ClashMessage(). An action begun inside another action (or inside a transaction open
// before it) joins it: its transaction joins the outer one, its trip is the outer one's, and a
// clash is the outer one's to run again.
//
//   return RunAction([&](Action &a) { return saveOnce(a, input); },
//                    [] { return RecordResult::refused(QString()); });
//
// The give-up callback makes the caller's "failed, message shown" result (the runner shows it).
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/StatementBatch.h"

#include <QSet>
#include <QString>

#include <optional>
#include <source_location>
#include <utility>

namespace kalmor {

class Action {
public:
    enum class Begin { Now, WithFirstStatement };  // as Transaction::Begin

    // A first attempt of its own (or, within another action or transaction, one that joins it).
    Action();
    // Attempt `attempt` of RunAction's; `wholeGoods`: the goods it holds whole, kept by the runner
    // across attempts (HeldLocks).
    Action(QSet<qint64> &wholeGoods, int attempt);
    ~Action();
    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

    // The operator the action acts for: the session's (CurCZYID) as it was when the action began.
    qint64 operatorId() const { return m_operator; }
    // 0 for the first attempt; a joined action counts as its outer one's.
    int attempt() const { return m_attempt; }
    // Within another action, or a transaction open before it: it neither commits nor runs again.
    bool joined() const { return m_joined; }

    // Its transaction: begun once; within another one it joins (and commits nothing itself).
    // WithFirstStatement (PostgreSQL, not joined): BEGIN goes with the first statements sent and
    // writes wait from the start; only for steps whose every statement goes through the SQL helpers.
    bool begin(Begin begin = Begin::Now);
    bool began() const { return m_tx.has_value() && m_tx->ok(); }
    // False when the transaction did not commit: a write queued in it failed (failedWrite()), the
    // database refused the COMMIT, or a step joined to it gave up.
    bool commit();
    void rollback();
    // From here until its transaction ends, a unique-key violation counts as a clash on
    // PostgreSQL: the check before the insert ran while another workstation's insert of the same
    // code was not yet committed; run again, the check sees it and refuses with the dialog's own
    // message.
    void countUniqueViolationsAsClashes();

    // The round trips of its transaction (the outer one's when joined). Before begin() or after
    // the end nothing waits in it: every read is made when needed, nothing goes ahead.
    Trip &trip();
    // From here the writes wait and go with the statement that next reads, the last with the
    // COMMIT (DeferWritesToCommit): the action's round trips are its reads.
    Trip &deferWrites();
    // A write of the action: queued when its writes wait, else run now. Either way its failure is
    // the action's (failedWrite(), commit() false), named with its statement and `where` it was
    // queued, and said once as the statement's own ("ExecSQL出错…"); nothing tells the caller that
    // it went through, since a queued one has not run yet. `expectRows` >= 0: it must change
    // exactly so many rows, else it fails quietly (the caller's Conflict).
    void write(const QString &sql, const Params &params, int expectRows = -1,
               std::source_location where = std::source_location::current());

    // What it holds: the locks it takes (LockSet::take) and, on PostgreSQL, the stock rows it may
    // change (HeldLocks), with the goods held whole since an earlier attempt.
    LockSet &locks() { return m_locks; }
    HeldLocks &held() { return m_held; }

    // How the attempt went. A clash (a statement's deadlock or serialization failure, a counted
    // unique key, or a step that found its locks no longer cover what it reads) makes the runner
    // run the action again; a joined action's clash is its outer one's.
    void clash();
    bool clashed() const;
    bool countsUniqueViolations() const;
    // The write that failed after it was queued, with the step that queued it; none when none did.
    std::optional<FailedWrite> failedWrite() const;

private:
    void leaveUniqueClashes();
    Action &outermost() { return m_outer ? m_outer->outermost() : *this; }
    const Action &outermost() const { return m_outer ? m_outer->outermost() : *this; }

    QSet<qint64> m_ownWholeGoods;  // when no runner keeps them
    QSet<qint64> &m_wholeGoods;
    Action *m_outer = nullptr;  // the action it joined
    Action *m_before = nullptr; // the action running on the connection before this one
    bool m_joined = false;
    int m_attempt = 0;
    qint64 m_operator = 0;
    Trip m_trip;  // before m_tx: the transaction uses it until it ends
    std::optional<Transaction> m_tx;
    LockSet m_locks;
    HeldLocks m_held;
    bool m_clashed = false;
    int m_uniqueClashes = 0;      // of the outermost: steps counting unique keys as clashes now
    bool m_countsUnique = false;  // this one adds to that count
    std::optional<FailedWrite> m_failedWrite;  // a write run at once that failed
};

namespace detail {
// The outermost action running on the connection; none outside actions.
Action *RunningAction();
// The outermost action clashed on attempt `attempt`: pauses and answers true while tries remain;
// false (ClashMessage() shown) once they are used up.
bool AgainAfterClash(int attempt);
}  // namespace detail

template <class Fn, class GiveUp>
auto RunAction(Fn &&attempt, GiveUp &&giveUp) -> decltype(attempt(std::declval<Action &>()))
{
    QSet<qint64> wholeGoods;
    for (int n = 0;; ++n) {
        {
            Action a(wholeGoods, n);
            auto r = attempt(a);
            if (a.joined() || !a.clashed())
                return r;
        }
        if (!detail::AgainAfterClash(n))
            return giveUp();
    }
}

}  // namespace kalmor
