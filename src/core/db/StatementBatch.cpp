#include "core/db/StatementBatch.h"

#include "core/db/Database.h"
#include "core/db/PgKept.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

quint64 g_oneByOne = 0;  // BatchesSentOneByOne

// The trip of the transaction open on the connection (OpenTrip), none outside one. Also the
// temporary bridge (StatementBatch.h) through which the free functions reach it.
Trip *g_open = nullptr;

// A statement that did not run, as its runner reports it; quietly when the failure that stopped
// it was said already. The log names the step that queued it.
void report(const BatchStatement &b, const KeptResult &k)
{
    if (k.said || DeferredWriteFailed())
        return;
    if (b.where.line() != 0)
        qWarning().noquote() << "ExecSQL:" << k.error.text() << "- queued at" << StepOf(b.where);
    else
        qWarning().noquote() << "ExecSQL:" << k.error.text();
    ReportFailedStatement(k.error, u"ExecSQL出错"_s + b.sql);
}

}  // namespace

QString StepOf(const std::source_location &where)
{
    return u"%1:%2 in %3"_s.arg(QFileInfo(QString::fromUtf8(where.file_name())).fileName())
        .arg(where.line())
        .arg(QString::fromUtf8(where.function_name()));
}

// The first queued statement that stopped the batch, kept as the trip's failed write.
void Trip::noteStopped(const StatementBatch &batch, qsizetype queued)
{
    if (m_failedWrite)
        return;
    const std::optional<qsizetype> i = batch.firstStopped(queued);
    if (!i)
        return;
    const BatchStatement &b = batch.items().at(*i);
    m_failedWrite = FailedWrite{b.sql, b.where.line() != 0 ? StepOf(b.where) : QString()};
}

// The answers of the reads sent ahead in a batch that ran, kept until taken.
void Trip::keepAnswers(const StatementBatch &batch)
{
    for (qsizetype i = 0; i < batch.results().size(); ++i) {
        const int ticket = batch.items().at(i).ticket;
        if (ticket != 0 && batch.results().at(i).ran)
            m_answers.insert(ticket, batch.results().at(i));
    }
}

// What waits, in the order it goes: the BEGIN first when it waits too.
void Trip::appendWaiting(StatementBatch &batch) const
{
    if (m_beginWaits)
        batch.add(u"BEGIN"_s, {});
    for (const BatchStatement &b : m_waiting.items())
        batch.add(b);
}

void Trip::forgetWaiting()
{
    m_beginWaits = false;
    m_waiting = StatementBatch();
}

// What waits, taken to be sent after what went ahead of it.
StatementBatch Trip::takeWaiting()
{
    StatementBatch batch = std::exchange(m_shipped, StatementBatch());
    appendWaiting(batch);
    forgetWaiting();
    return batch;
}

Trip::Trip() = default;

Trip::~Trip() { end(); }

void Trip::end()
{
    if (m_shipped.size() > 0)
        DropKeptAheadOnPg(m_sentAhead);
    m_active = m_failed = m_beginWaits = false;
    m_waiting = m_shipped = StatementBatch();
    m_sentAhead = PgSentAhead();
    m_answers.clear();
    m_named.clear();
}

void Trip::deferWrites() { m_active = true; }

void Trip::beginWithFirstStatement()
{
    end();
    m_active = true;
    m_beginWaits = true;
}

bool Trip::defer(const QString &sql, const Params &params, int expectRows, std::source_location where)
{
    if (!m_active || params.isEmpty())
        return false;
    m_waiting.add(BatchStatement{sql, params, expectRows, 0, 0, where});
    return true;
}

bool Trip::hasWaiting() const { return m_beginWaits || !m_waiting.isEmpty() || !m_shipped.isEmpty(); }

void Trip::ship()
{
    if (!m_active || m_failed || (!m_beginWaits && m_waiting.isEmpty()))
        return;
    StatementBatch batch;
    appendWaiting(batch);
    if (!SendKeptAheadOnPg(batch.items(), m_sentAhead))
        return;  // they wait as before
    appendWaiting(m_shipped);
    forgetWaiting();
}

bool Trip::flush(const BatchStatement *then, KeptResult *thenResult)
{
    if (m_failed)
        return false;
    StatementBatch batch = takeWaiting();
    const qsizetype writes = batch.size();
    if (then) {
        batch.add(then->sql, then->params, -1, then->limit);
        batch.leaveLastToCaller();
    }
    bool ok = batch.run(false, nullptr, &m_sentAhead);
    keepAnswers(batch);
    // The statement that reads is the caller's: its own failure is the caller's to report.
    if (then && batch.results().size() == writes + 1) {
        *thenResult = batch.results().last();
        ok = true;
        for (qsizetype i = 0; ok && i < writes; ++i)
            ok = batch.wentThrough(i);
    }
    if (!ok) {
        m_failed = true;
        noteStopped(batch, writes);
    }
    return ok;
}

bool Trip::commit(bool *committed)
{
    *committed = false;
    if (m_failed)
        return false;
    if (m_beginWaits && m_waiting.isEmpty() && m_shipped.isEmpty()) {
        // Nothing was ever sent: there is nothing to commit.
        m_beginWaits = false;
        m_active = false;
        *committed = true;
        return true;
    }
    StatementBatch batch = takeWaiting();
    m_active = false;
    if (batch.isEmpty())
        return true;
    // A statement that must change certain rows is judged once it has run, after its answer came:
    // the COMMIT then waits for that, in a trip of its own.
    const bool judged = std::any_of(batch.items().cbegin(), batch.items().cend(), [](const BatchStatement &b) {
        return b.expectRows >= 0;
    });
    const bool ok = batch.run(!judged, committed, &m_sentAhead);
    if (!ok) {
        m_failed = true;
        noteStopped(batch, batch.size());
    }
    return ok;
}

int Trip::readAhead(const QString &sql, const Params &params, std::source_location where)
{
    if (!m_active || m_failed || params.isEmpty())
        return 0;
    const int ticket = ++m_tickets;
    m_waiting.add(BatchStatement{sql, params, -1, 0, ticket, where});
    return ticket;
}

bool Trip::take(int ticket, KeptResult &out)
{
    if (ticket == 0 || !m_active)
        return false;
    const auto holds = [ticket](const StatementBatch &batch) {
        return std::any_of(batch.items().cbegin(), batch.items().cend(),
                           [ticket](const BatchStatement &b) { return b.ticket == ticket; });
    };
    if ((holds(m_waiting) || holds(m_shipped)) && !flush())
        return false;
    const auto answer = m_answers.constFind(ticket);
    if (answer == m_answers.cend() || m_failed)
        return false;
    out = *answer;
    m_answers.erase(answer);
    return true;
}

void Trip::readAheadNamed(const QString &name, const QString &sql, const Params &params)
{
    if (m_named.contains(name))
        return;
    const int ticket = readAhead(sql, params);
    if (ticket != 0)
        m_named.insert(name, Named{ticket, {}});
}

const SqlRows *Trip::named(const QString &name)
{
    const auto it = m_named.find(name);
    if (it == m_named.end())
        return nullptr;
    if (it->ticket != 0) {
        KeptResult k;
        if (!take(std::exchange(it->ticket, 0), k)) {
            m_named.erase(it);
            return nullptr;
        }
        it->rows = std::move(k.rows);
    }
    return &it->rows;
}

void Trip::forgetNamed(const QString &name) { m_named.remove(name); }

qsizetype Trip::onTheirWay() const { return m_sentAhead.size(); }

quint64 BatchesSentOneByOne() { return g_oneByOne; }

void StatementBatch::add(const QString &sql, const Params &params, int expectRows, qsizetype limit)
{
    m_items << BatchStatement{sql, params, expectRows, limit, 0};
}

void StatementBatch::add(const BatchStatement &statement) { m_items << statement; }

bool StatementBatch::run(bool commit, bool *committed, PgSentAhead *ahead)
{
    if (committed)
        *committed = false;
    QList<BatchStatement> items = m_items;
    if (commit)
        items << BatchStatement{u"COMMIT"_s, {}};
    m_results.clear();
    bool pipelined = RunKeptBatchOnPg(items, m_results, ahead);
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

std::optional<qsizetype> StatementBatch::firstStopped(qsizetype count) const
{
    for (qsizetype i = 0; i < std::min(count, m_items.size()); ++i)
        if (!wentThrough(i))
            return m_items.at(i).params.isEmpty() ? std::nullopt : std::optional<qsizetype>(i);
    return std::nullopt;
}

bool StatementBatch::wentThrough(qsizetype i) const
{
    return i < m_results.size() && m_results.at(i).ran
        && (m_items.at(i).expectRows < 0 || m_results.at(i).affected == m_items.at(i).expectRows);
}

void OpenTrip(Trip *trip) { g_open = trip; }

void CloseTrip(Trip *trip)
{
    if (g_open == trip)
        g_open = nullptr;
}

Trip *OpenTripOfConnection() { return g_open; }

Trip *RunningTrip() { return g_open && g_open->deferring() ? g_open : nullptr; }

void DeferWritesToCommit()
{
    if (g_open && Transaction::active())
        g_open->deferWrites();
}

bool DeferWrite(const QString &sql, const Params &params, int expectRows, std::source_location where)
{
    return g_open && g_open->defer(sql, params, expectRows, where);
}

bool HasDeferredWrites() { return g_open && g_open->hasWaiting(); }

void ShipDeferredWrites()
{
    if (g_open)
        g_open->ship();
}

void BeginWithFirstStatement()
{
    if (g_open)
        g_open->beginWithFirstStatement();
}

bool BeginStillWaits() { return g_open && g_open->beginWaits(); }

bool DeferredWriteFailed() { return g_open && g_open->failed(); }

bool FlushDeferredWrites(const BatchStatement *then, KeptResult *thenResult)
{
    return !g_open || g_open->flush(then, thenResult);
}

bool CommitDeferredWrites(bool *committed)
{
    *committed = false;
    return !g_open || g_open->commit(committed);
}

void EndDeferredWrites()
{
    if (g_open)
        g_open->end();
}

int ReadAhead(const QString &sql, const Params &params, std::source_location where)
{
    return g_open ? g_open->readAhead(sql, params, where) : 0;
}

bool TakeReadAhead(int ticket, KeptResult &out) { return g_open && g_open->take(ticket, out); }

SqlRows TakeReadAheadOrRead(int ticket, const QString &sql, const Params &params, bool *ok)
{
    KeptResult k;
    if (TakeReadAhead(ticket, k)) {
        *ok = true;
        return std::move(k.rows);
    }
    return SqlRowsOf(sql, params, ok);
}

qsizetype DeferredWritesOnTheirWay() { return g_open ? g_open->onTheirWay() : 0; }

}  // namespace kalmor
