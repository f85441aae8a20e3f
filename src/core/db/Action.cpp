#include "core/db/Action.h"

#include <QDebug>

namespace kalmor {

int CurCZYID = 0;

namespace {

// The outermost action running on the connection: the one a clash of a statement run on the
// connection belongs to, and the one an action begun meanwhile joins.
Action *g_running = nullptr;

}  // namespace

namespace detail {

Action *RunningAction() { return g_running; }

}  // namespace detail

Action::Action() : Action(m_ownWholeGoods, 0) {}

Action::Action(QSet<qint64> &wholeGoods, int attempt)
    : m_wholeGoods(wholeGoods), m_attempt(attempt), m_locks(wholeGoods), m_held(m_locks, wholeGoods)
{
    if (g_running) {
        m_outer = g_running;
        m_joined = true;
        m_attempt = m_outer->attempt();
        m_operator = m_outer->operatorId();
        return;
    }
    m_operator = CurCZYID;
    // Within a transaction begun before it (a tool's own guard) it joins that one: no runner of
    // its own to run it again, nothing to commit.
    m_joined = Transaction::active();
    if (!m_joined) {
        // A storage failure is said once per action.
        SetStorageFailure(StorageFailure::None);
        g_running = this;
    }
}

Action::~Action()
{
    m_tx.reset();  // rolled back unless it committed
    leaveUniqueClashes();
    if (g_running == this)
        g_running = nullptr;
}

bool Action::begin(Begin begin)
{
    if (!m_tx) {
        const auto how = begin == Begin::WithFirstStatement ? Transaction::Begin::WithFirstStatement : Transaction::Begin::Now;
        m_tx.emplace(how, &m_trip);
    }
    return m_tx->ok();
}

bool Action::commit()
{
    const bool ok = m_tx && !m_failedWrite && m_tx->commit();
    if (m_tx && !ok)
        m_tx->rollback();
    leaveUniqueClashes();
    return ok;
}

void Action::rollback()
{
    if (m_tx)
        m_tx->rollback();
    leaveUniqueClashes();
}

void Action::countUniqueViolationsAsClashes()
{
    if (!began() || m_countsUnique)
        return;
    m_countsUnique = true;
    ++outermost().m_uniqueClashes;
}

void Action::leaveUniqueClashes()
{
    if (m_countsUnique) {
        m_countsUnique = false;
        --outermost().m_uniqueClashes;
    }
}

bool Action::countsUniqueViolations() const { return outermost().m_uniqueClashes > 0; }

Trip &Action::trip()
{
    if (m_outer)
        return m_outer->trip();
    if (m_joined) {
        // Joined to a transaction begun without an action: its trip (the guard's own).
        if (Trip *open = OpenTripOfConnection())
            return *open;
    }
    return m_trip;
}

Trip &Action::deferWrites()
{
    Trip &t = trip();
    // Only within the open transaction: outside one nothing may wait.
    if (Transaction::active() && &t == OpenTripOfConnection())
        t.deferWrites();
    return t;
}

void Action::write(const QString &sql, const Params &params, int expectRows, std::source_location where)
{
    // After a failed write the action fails whatever follows: nothing more is sent.
    if (outermost().m_failedWrite || trip().failed())
        return;
    if (!HoldsNul(params) && trip().defer(sql, params, expectRows, where))
        return;
    const int n = ExecSQLCount(sql, params);  // says its own failure
    if (n < 0 || (expectRows >= 0 && n != expectRows)) {
        if (n < 0)
            qWarning().noquote() << "written at" << StepOf(where);
        if (!outermost().m_failedWrite)
            outermost().m_failedWrite = FailedWrite{sql, StepOf(where)};
    }
}

void Action::clash() { outermost().m_clashed = true; }

bool Action::clashed() const { return outermost().m_clashed; }

std::optional<FailedWrite> Action::failedWrite() const
{
    const Action &a = outermost();
    if (a.m_failedWrite)
        return a.m_failedWrite;
    return a.m_trip.failedWrite();
}

}  // namespace kalmor
