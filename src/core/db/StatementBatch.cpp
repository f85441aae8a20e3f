#include "core/db/StatementBatch.h"

#include "core/db/Database.h"
#include "core/db/PgKept.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

struct Deferred {
    bool active = false;
    bool failed = false;
    bool beginWaits = false;  // the transaction's BEGIN goes with the first statements sent
    quint64 scope = 0;
    StatementBatch waiting;
    StatementBatch shipped;  // sent ahead of what waits (ShipDeferredWrites), not yet answered
    QHash<int, KeptResult> answers;  // reads sent ahead, by ticket, until taken
};
Deferred g_deferred;
quint64 g_scopes = 0;
int g_tickets = 0;
quint64 g_oneByOne = 0;  // BatchesSentOneByOne

// The answers of the reads sent ahead in a batch that ran, kept until taken.
void keepAnswers(const StatementBatch &batch)
{
    for (qsizetype i = 0; i < batch.results().size(); ++i) {
        const int ticket = batch.items().at(i).ticket;
        if (ticket != 0 && batch.results().at(i).ran)
            g_deferred.answers.insert(ticket, batch.results().at(i));
    }
}

// A statement that did not run, as its runner reports it; quietly when the failure that stopped
// it was said already.
void report(const BatchStatement &b, const KeptResult &k)
{
    if (k.said || DeferredWriteFailed())
        return;
    qWarning().noquote() << "ExecSQL:" << k.error.text();
    ReportFailedStatement(k.error, u"ExecSQL出错"_s + b.sql);
}

// What waits, in the order it goes: the BEGIN first when it waits too.
void appendWaiting(StatementBatch &batch)
{
    if (g_deferred.beginWaits)
        batch.add(u"BEGIN"_s, {});
    for (const BatchStatement &b : g_deferred.waiting.items())
        batch.add(b);
}

void forgetWaiting()
{
    g_deferred.beginWaits = false;
    g_deferred.waiting = StatementBatch();
}

// What waits, taken to be sent after what went ahead of it.
StatementBatch takeWaiting()
{
    StatementBatch batch = std::exchange(g_deferred.shipped, StatementBatch());
    appendWaiting(batch);
    forgetWaiting();
    return batch;
}

}  // namespace

quint64 BatchesSentOneByOne() { return g_oneByOne; }

void StatementBatch::add(const QString &sql, const Params &params, int expectRows, qsizetype limit)
{
    m_items << BatchStatement{sql, params, expectRows, limit, 0};
}

void StatementBatch::add(const BatchStatement &statement) { m_items << statement; }

bool StatementBatch::run(bool commit, bool *committed)
{
    if (committed)
        *committed = false;
    QList<BatchStatement> items = m_items;
    if (commit)
        items << BatchStatement{u"COMMIT"_s, {}};
    m_results.clear();
    bool pipelined = RunKeptBatchOnPg(items, m_results);
    if (!pipelined && CurrentEngine() == Engine::Postgres && !FailureInjectorSet())
        ++g_oneByOne;
    if (!pipelined) {
        // One after the other; the caller commits. Those that went ahead have their answers.
        items = m_items;
        const qsizetype answered = m_results.size();
        bool goOn = true;
        for (qsizetype i = 0; goOn && i < answered; ++i)
            goOn = wentThrough(i);
        for (qsizetype i = answered; goOn && i < items.size(); ++i) {
            const BatchStatement &b = items.at(i);
            KeptResult k;
            if (b.params.isEmpty()) {
                // A plain command (the BEGIN that waited): as Transaction runs it.
                QSqlQuery q(Db());
                k.ran = q.exec(b.sql);
                if (!k.ran)
                    k.error = q.lastError();
            } else if (!RunKeptStatement(b.sql, b.params, b.limit, k)) {
                // No kept statement for it: run plainly, which reports a failure itself.
                k = KeptResult();
                k.affected = ExecSQLCount(b.sql, b.params);
                k.ran = k.affected >= 0;
                k.said = !k.ran;
            }
            m_results << k;
            goOn = k.ran && (b.expectRows < 0 || k.affected == b.expectRows);
        }
    }
    bool failed = false;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        const KeptResult &k = m_results.at(i);
        if (!k.ran && k.said) {
            failed = true;  // said already, or never sent for another that failed: look for that one
            continue;
        }
        if (!k.ran) {
            if (i == m_items.size()) {
                // The COMMIT: a clash there is noted, the rest is the transaction's to say.
                if (k.error.isValid())
                    NoteStatementError(k.error);
            } else if (!(m_lastToCaller && i == m_items.size() - 1)) {
                report(items.at(i), k);
            }
            return false;
        }
        if (items.at(i).expectRows >= 0 && k.affected != items.at(i).expectRows)
            return false;
    }
    if (failed || m_results.size() < items.size())
        return false;
    if (committed)
        *committed = pipelined && commit;
    return true;
}

bool StatementBatch::wentThrough(qsizetype i) const
{
    return i < m_results.size() && m_results.at(i).ran
        && (m_items.at(i).expectRows < 0 || m_results.at(i).affected == m_items.at(i).expectRows);
}

void DeferWritesToCommit()
{
    if (Transaction::active() && !g_deferred.active) {
        g_deferred.active = true;
        g_deferred.scope = ++g_scopes;
    }
}

bool DeferWrite(const QString &sql, const Params &params, int expectRows)
{
    if (!g_deferred.active || params.isEmpty())
        return false;
    g_deferred.waiting.add(sql, params, expectRows);
    return true;
}

bool HasDeferredWrites()
{
    return g_deferred.beginWaits || !g_deferred.waiting.isEmpty() || !g_deferred.shipped.isEmpty();
}

void ShipDeferredWrites()
{
    if (!g_deferred.active || g_deferred.failed || (!g_deferred.beginWaits && g_deferred.waiting.isEmpty()))
        return;
    StatementBatch batch;
    appendWaiting(batch);
    if (!SendKeptAheadOnPg(batch.items()))
        return;  // they wait as before
    appendWaiting(g_deferred.shipped);
    forgetWaiting();
}

void BeginWithFirstStatement()
{
    g_deferred = Deferred();
    g_deferred.active = true;
    g_deferred.scope = ++g_scopes;
    g_deferred.beginWaits = true;
}

bool BeginStillWaits() { return g_deferred.beginWaits; }

bool DeferredWriteFailed() { return g_deferred.failed; }

bool FlushDeferredWrites(const BatchStatement *then, KeptResult *thenResult)
{
    if (g_deferred.failed)
        return false;
    StatementBatch batch = takeWaiting();
    const qsizetype writes = batch.size();
    if (then) {
        batch.add(then->sql, then->params, -1, then->limit);
        batch.leaveLastToCaller();
    }
    bool ok = batch.run();
    keepAnswers(batch);
    // The statement that reads is the caller's: its own failure is the caller's to report.
    if (then && batch.results().size() == writes + 1) {
        *thenResult = batch.results().last();
        ok = true;
        for (qsizetype i = 0; ok && i < writes; ++i)
            ok = batch.wentThrough(i);
    }
    if (!ok)
        g_deferred.failed = true;
    return ok;
}

bool CommitDeferredWrites(bool *committed)
{
    *committed = false;
    if (g_deferred.failed)
        return false;
    if (g_deferred.beginWaits && g_deferred.waiting.isEmpty() && g_deferred.shipped.isEmpty()) {
        // Nothing was ever sent: there is nothing to commit.
        g_deferred.beginWaits = false;
        g_deferred.active = false;
        *committed = true;
        return true;
    }
    StatementBatch batch = takeWaiting();
    g_deferred.active = false;
    if (batch.isEmpty())
        return true;
    // A statement that must change certain rows is judged once it has run, after its answer came:
    // the COMMIT then waits for that, in a trip of its own.
    const bool judged = std::any_of(batch.items().cbegin(), batch.items().cend(), [](const BatchStatement &b) {
        return b.expectRows >= 0;
    });
    const bool ok = batch.run(!judged, committed);
    if (!ok)
        g_deferred.failed = true;
    return ok;
}

void EndDeferredWrites()
{
    if (!g_deferred.shipped.isEmpty())
        DropKeptAheadOnPg();
    g_deferred = Deferred();
}

int ReadAhead(const QString &sql, const Params &params)
{
    if (!g_deferred.active || g_deferred.failed || params.isEmpty())
        return 0;
    const int ticket = ++g_tickets > 0 ? g_tickets : (g_tickets = 1);
    g_deferred.waiting.add(BatchStatement{sql, params, -1, 0, ticket});
    return ticket;
}

bool TakeReadAhead(int ticket, KeptResult &out)
{
    if (ticket == 0 || !g_deferred.active)
        return false;
    const auto holds = [ticket](const StatementBatch &batch) {
        return std::any_of(batch.items().cbegin(), batch.items().cend(),
                           [ticket](const BatchStatement &b) { return b.ticket == ticket; });
    };
    if ((holds(g_deferred.waiting) || holds(g_deferred.shipped)) && !FlushDeferredWrites())
        return false;
    const auto answer = g_deferred.answers.constFind(ticket);
    if (answer == g_deferred.answers.cend() || g_deferred.failed)
        return false;
    out = *answer;
    g_deferred.answers.erase(answer);
    return true;
}

SqlRows TakeReadAheadOrRead(int ticket, const QString &sql, const Params &params, bool *ok)
{
    KeptResult k;
    if (TakeReadAhead(ticket, k)) {
        *ok = true;
        return std::move(k.rows);
    }
    return SqlRowsOf(sql, params, ok);
}

quint64 DeferredScope() { return g_deferred.active ? g_deferred.scope : 0; }

}  // namespace kalmor
