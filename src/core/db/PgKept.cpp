#include "core/db/PgKept.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/PgWire.h"
#include "core/db/StatementBatch.h"

#include <QSqlField>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace kalmor {

struct PgPrepared {
    QByteArray name;
    bool usable = false;       // every result column converted here
    std::vector<Oid> types;    // of the result columns
    QSqlRecord shape;          // their names and value types, without values
    std::vector<QVariant> nulls;  // each column's null, as the driver's record holds it
    quint64 used = 0;
};

namespace {

using namespace pgwire;
using PgResult = std::unique_ptr<PGresult, void (*)(PGresult *)>;
using Prepared = PgPrepared;

// Statement texts run long (the insert of a document's lines is thousands of characters) and one
// is looked up for every statement run: hashed from its length, its last characters and an even
// sample of the rest, which sets apart the few hundred texts kept as well as hashing every
// character did, at a fraction of the cost. Texts of one hash are still told apart by comparing
// them.
struct TextHash {
    size_t operator()(const QString &s) const noexcept
    {
        const qsizetype n = s.size();
        const char16_t *d = reinterpret_cast<const char16_t *>(s.utf16());
        quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
        const auto mix = [&h](char16_t c) { h = (h ^ c) * 0x100000001B3ull; };
        const qsizetype tail = std::max<qsizetype>(0, n - 64);
        const qsizetype step = std::max<qsizetype>(1, tail / 192);
        for (qsizetype i = 0; i < tail; i += step)
            mix(d[i]);
        for (qsizetype i = tail; i < n; ++i)
            mix(d[i]);
        return size_t(h ^ (h >> 29));
    }
};

// The statements prepared on the connection `g_conn`, by statement text; as many as the driver's
// kept queries (PreparedQuery), the least used dropped beyond that.
std::unordered_map<QString, Prepared, TextHash> g_prepared;
PGconn *g_conn = nullptr;
quint64 g_uses = 0;
quint64 g_trips = 0;  // PgKeptTrips
int g_serial = 0;
constexpr qsizetype kPrepared = 256;

// Forgets the least used statement, and deallocates it on the server when the connection can
// take a statement (not inside a failed transaction): otherwise it stays there until the
// connection closes, unused.
void dropLeastUsed(PGconn *conn)
{
    const auto oldest = LeastUsedKept(g_prepared);
    const PGTransactionStatusType t = PQtransactionStatus(conn);
    if (t == PQTRANS_IDLE || t == PQTRANS_INTRANS)
        PQclear(PQexec(conn, ("DEALLOCATE " + oldest->second.name).constData()));
    g_prepared.erase(oldest);
}

// The statement prepared on the server for these values, and what its rows hold. nullptr when the
// server refused it (Qt's driver then runs it and reports why). A statement whose values include
// moments is kept apart for each set of their positions, which its parameters' types follow.
QString keptKey(const QString &sql, const QList<int> &moments)
{
    QString key = sql;
    for (const int i : moments)
        key += u'\x1f' + QString::number(i);
    return key;
}

// A statement to prepare on the server: its name, its text with numbered placeholders and the
// types of its values where they are fixed (moments), not sent yet.
struct ToPrepare {
    QString key;
    QByteArray text;
    std::vector<Oid> types;
    Prepared p;
    bool made = false;  // prepared and described by the server
};

ToPrepare toPrepare(const QString &key, const QString &sql, const Params &params, const QList<int> &moments)
{
    ToPrepare t;
    t.key = key;
    t.p.name = "kalmor_kept_" + QByteArray::number(++g_serial);
    t.text = numberedPlaceholders(sql);
    constexpr Oid kTimestampTz = 1184;
    if (!moments.isEmpty()) {
        t.types.assign(size_t(params.size()), 0);
        for (const int i : moments)
            t.types[size_t(i)] = kTimestampTz;
    }
    return t;
}

// What the server says of the prepared statement's rows: their names and types.
void takeShape(Prepared &p, const PGresult *described)
{
    p.usable = true;
    for (int i = 0, n = PQnfields(described); i < n; ++i) {
        const Oid type = PQftype(described, i);
        const QMetaType qt = qtType(type);
        p.usable = p.usable && qt.isValid();
        p.types.push_back(type);
        p.shape.append(QSqlField(QString::fromUtf8(PQfname(described, i)), qt));
        p.nulls.push_back(p.shape.value(i));
    }
}

// Statements a batch prepares in its own pipeline, ahead of itself (deque: they do not move while
// the batch points at them).
using Preparing = std::deque<ToPrepare>;

// `mayPrepare` false: only one prepared already, nullptr for any other. With `preparing`, a
// statement not prepared yet is not prepared here but added there, to go down the batch's
// pipeline ahead of it (its rows' shape unknown until the server's answer).
Prepared *prepared(PGconn *conn, const QString &sql, const Params &params, QSqlError *refused = nullptr,
                   bool mayPrepare = true, Preparing *preparing = nullptr)
{
    const QList<int> moments = MomentParams(params);
    const QString key = keptKey(sql, moments);
    auto it = g_prepared.find(key);
    if (it != g_prepared.end())
        return &it->second;
    if (!mayPrepare)
        return nullptr;
    if (preparing) {
        for (ToPrepare &t : *preparing)
            if (t.key == key)
                return &t.p;
        preparing->push_back(toPrepare(key, sql, params, moments));
        preparing->back().p.usable = true;  // until its answer says otherwise
        return &preparing->back().p;
    }
    if (qsizetype(g_prepared.size()) >= kPrepared)
        dropLeastUsed(conn);
    ToPrepare t = toPrepare(key, sql, params, moments);
    ++g_trips;
    const PgResult made(PQprepare(conn, t.p.name.constData(), t.text.constData(), int(t.types.size()),
                                  t.types.empty() ? nullptr : t.types.data()),
                        PQclear);
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        if (refused)
            *refused = ServerError(conn, made.get());
        return nullptr;
    }
    ++g_trips;
    const PgResult described(PQdescribePrepared(conn, t.p.name.constData()), PQclear);
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        return nullptr;
    takeShape(t.p, described.get());
    return &g_prepared.emplace(key, std::move(t.p)).first->second;
}


// The program's connection, free for a statement of ours; nullptr when there is none.
PGconn *freeConnection()
{
    PGconn *conn = PgHandle();
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return nullptr;
    // Qt's driver reads a forward-only statement's rows one by one and leaves the end of its
    // result unread until it sends its next statement, when it reads and drops what is left. Every
    // such statement here was read and finished before this one (RunKeptStatement): what is left
    // is read and dropped now, as the driver would.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        while (PGresult *left = PQgetResult(conn))
            PQclear(left);
        if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
            return nullptr;
    }
    if (conn != g_conn) {
        g_prepared.clear();
        g_conn = conn;
    }
    return conn;
}

// A statement's answer as Qt's driver would give it: failed with the server's error, or its
// rows (at most `limit`, 0: all) and the count of rows it changed.
void takeResult(PGconn *conn, const Prepared *p, const PGresult *res, qsizetype limit, KeptResult &out)
{
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        out.error = ServerError(conn, res);
        return;
    }
    out.ran = true;
    const char *tuples = PQcmdTuples(const_cast<PGresult *>(res));
    out.affected = 0;
    std::from_chars(tuples, tuples + std::strlen(tuples), out.affected);
    if (!p)
        return;
    const int rows = PQntuples(res), n = int(p->types.size());
    const int take = limit > 0 && limit < rows ? int(limit) : rows;
    out.rows = SqlRows(p->shape);
    out.rows.reserve(take);
    for (int r = 0; r < take; ++r) {
        for (int i = 0; i < n; ++i) {
            // A null keeps the field's own empty value, as the driver's record does.
            if (PQgetisnull(res, r, i))
                out.rows.append(p->nulls[size_t(i)]);
            else if (p->usable || qtType(p->types[size_t(i)]).isValid())
                out.rows.append(qtValue(p->types[size_t(i)], PQgetvalue(res, r, i), PQgetlength(res, r, i)));
            else  // prepared in the trip that ran it, of a type not converted here: as its text
                out.rows.append(QString::fromUtf8(PQgetvalue(res, r, i), PQgetlength(res, r, i)));
        }
    }
}

}  // namespace

bool RunKeptOnPg(const QString &sql, const Params &params, qsizetype limit, KeptResult &out)
{
    PGconn *conn = freeConnection();
    if (!conn)
        return false;
    ParamTexts texts;
    if (!texts.set(params))
        return false;
    Prepared *p = prepared(conn, sql, params);
    if (!p || !p->usable)
        return false;
    p->used = ++g_uses;
    out = KeptResult();
    if (InjectedFailure(sql))
        return true;
    ++g_trips;
    const PgResult res(PQexecPrepared(conn, p->name.constData(), texts.count(), texts.values(), nullptr, nullptr, 0),
                       PQclear);
    takeResult(conn, p, res.get(), limit, out);
    return true;
}

namespace {

// What statements need to go down the pipeline: their values' texts and their prepared statements.
struct Ready {
    std::vector<ParamTexts> texts;
    std::vector<Prepared *> kept;
};

enum class Readiness {
    Ready,
    NotKept,  // a value or result of a kind not converted here, or (mayPrepare false) not prepared yet
    Refused,  // the server refused to prepare one, which ended the transaction: `out` says it
};

// Settles everything that could keep items[from..] from going down the pipeline before any is
// sent. A statement without values (BEGIN, COMMIT) goes as it is.
Readiness ready(PGconn *conn, const QList<BatchStatement> &items, qsizetype from, bool mayPrepare, Ready &r,
                QList<KeptResult> &out, Preparing *preparing = nullptr)
{
    const size_t n = size_t(items.size() - from);
    r.texts = std::vector<ParamTexts>(n);
    r.kept.assign(n, nullptr);
    for (qsizetype i = from; i < items.size(); ++i) {
        const BatchStatement &b = items.at(i);
        if (b.params.isEmpty())
            continue;
        if (!r.texts[size_t(i - from)].set(b.params))
            return Readiness::NotKept;
        QSqlError refused;
        Prepared *p = prepared(conn, b.sql, b.params, &refused, mayPrepare, preparing);
        if (!p && refused.isValid() && PQtransactionStatus(conn) == PQTRANS_INERROR) {
            // The refusal ended the transaction: every statement would now fail for that alone,
            // so the refused one is the one said, and none of the batch goes.
            out = QList<KeptResult>(items.size());
            for (KeptResult &k : out)
                k.said = true;
            out[i].said = false;
            out[i].error = refused;
            return Readiness::Refused;
        }
        if (!p || !p->usable)
            return Readiness::NotKept;
        p->used = ++g_uses;
        r.kept[size_t(i - from)] = p;
    }
    return Readiness::Ready;
}

// Queues items[from..] in the pipeline; how many went.
qsizetype send(PGconn *conn, const QList<BatchStatement> &items, qsizetype from, const Ready &r)
{
    qsizetype i = from;
    for (; i < items.size(); ++i) {
        const BatchStatement &b = items.at(i);
        const Prepared *p = r.kept[size_t(i - from)];
        const ParamTexts &t = r.texts[size_t(i - from)];
        const int queued = p ? PQsendQueryPrepared(conn, p->name.constData(), t.count(), t.values(), nullptr, nullptr, 0)
                             : PQsendQueryParams(conn, b.sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (queued != 1)
            break;
    }
    return i - from;
}

// Syncs the pipeline and reads the answers of the `sent` statements queued in it, in the order
// sent, each ended by a null, the sync's own answer last; then leaves pipeline mode. (The
// statements answer with a few rows each: what they send back fits the socket's buffers, so the
// server never waits on a client still sending.) `upTo`: the statements meant to go, of which
// those not answered failed with the connection's error.
// `first`: reads the answers of what went ahead of the statements (their preparing), false when
// the connection broke.
void collect(PGconn *conn, qsizetype sent, qsizetype upTo, const std::function<const Prepared *(qsizetype)> &keptOf,
             const std::function<qsizetype(qsizetype)> &limitOf, QList<KeptResult> &out,
             const std::function<bool()> &first = {})
{
    ++g_trips;
    bool ok = PQpipelineSync(conn) == 1 && (!first || first());
    for (qsizetype i = 0; ok && i < sent; ++i) {
        PGresult *res = PQgetResult(conn);
        if (!res) {
            ok = false;
            break;
        }
        const PgResult held(res, PQclear);
        if (PQresultStatus(res) == PGRES_PIPELINE_ABORTED)
            out[i].said = true;  // skipped after the statement that failed, which is said
        else
            takeResult(conn, keptOf(i), res, limitOf(i), out[i]);
        PQclear(PQgetResult(conn));
    }
    if (ok) {
        const PgResult sync(PQgetResult(conn), PQclear);
        ok = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    }
    if (!ok || sent < upTo) {
        // The connection broke mid-way: whatever was not answered failed with its error.
        const QSqlError lost = ServerError(conn, nullptr);
        for (qsizetype i = 0; i < std::min(upTo, sent + 1); ++i)
            if (!out[i].ran && !out[i].said && !out[i].error.isValid())
                out[i].error = lost;
    }
    PQexitPipelineMode(conn);
}

// A batch whose first statements went ahead: the rest follow them down the same pipeline when
// each is prepared already (preparing is a trip of its own, which a pipeline cannot hold);
// otherwise those ahead are answered first and the rest go as a batch of their own.
bool continueAhead(const QList<BatchStatement> &items, QList<KeptResult> &out, PgSentAhead &onItsWay)
{
    const PgSentAhead ahead = std::exchange(onItsWay, PgSentAhead());
    const qsizetype k = qsizetype(ahead.kept.size());
    PGconn *conn = ahead.conn;
    out = QList<KeptResult>(std::max(items.size(), k));
    Ready r;
    QList<KeptResult> refused;
    const bool follow = items.size() >= k && ready(conn, items, k, false, r, refused) == Readiness::Ready;
    const qsizetype sent = k + (follow ? send(conn, items, k, r) : 0);
    collect(
        conn, sent, follow ? items.size() : k,
        [&](qsizetype i) { return i < k ? ahead.kept[size_t(i)] : r.kept[size_t(i - k)]; },
        [&](qsizetype i) { return i < k ? ahead.limits[size_t(i)] : items.at(i).limit; }, out);
    if (follow)
        return true;
    const bool aheadWent = std::all_of(out.cbegin(), out.cbegin() + k, [](const KeptResult &a) { return a.ran; });
    if (!aheadWent) {
        for (qsizetype i = k; i < out.size(); ++i)
            out[i].said = !out[i].ran && !out[i].error.isValid();
        return true;
    }
    QList<KeptResult> rest;
    if (RunKeptBatchOnPg(items.mid(k), rest)) {
        for (qsizetype i = 0; i < rest.size(); ++i)
            out[k + i] = rest.at(i);
        return true;
    }
    out.resize(k);
    return false;
}

}  // namespace

bool RunKeptBatchOnPg(const QList<BatchStatement> &items, QList<KeptResult> &out, PgSentAhead *ahead)
{
    if (ahead && !ahead->kept.empty())
        return continueAhead(items, out, *ahead);
    // A test steering statements sees each just before it runs, and may run statements of its own
    // on the connection then: one after the other.
    PGconn *conn = FailureInjectorSet() ? nullptr : freeConnection();
    if (!conn || items.isEmpty())
        return false;
    Ready r;
    Preparing preparing;
    switch (ready(conn, items, 0, true, r, out, &preparing)) {
    case Readiness::Ready: break;
    case Readiness::NotKept: return false;
    case Readiness::Refused: return true;
    }
    if (PQenterPipelineMode(conn) != 1)
        return false;
    out = QList<KeptResult>(items.size());
    // The statements not prepared yet are prepared and described ahead of the batch, in its
    // pipeline: a connection's first save takes no more trips than the next.
    bool queued = true;
    for (const ToPrepare &t : preparing)
        queued = queued
            && PQsendPrepare(conn, t.p.name.constData(), t.text.constData(), int(t.types.size()),
                             t.types.empty() ? nullptr : t.types.data()) == 1
            && PQsendDescribePrepared(conn, t.p.name.constData()) == 1;
    const qsizetype sent = queued ? send(conn, items, 0, r) : 0;
    const ToPrepare *refusedOne = nullptr;
    QSqlError refusal;
    collect(
        conn, sent, items.size(), [&](qsizetype i) { return r.kept[size_t(i)]; },
        [&](qsizetype i) { return items.at(i).limit; }, out, [&] {
            for (ToPrepare &t : preparing) {
                for (const bool describe : {false, true}) {
                    PGresult *res = PQgetResult(conn);
                    if (!res)
                        return false;
                    const PgResult held(res, PQclear);
                    const ExecStatusType st = PQresultStatus(res);
                    if (st == PGRES_COMMAND_OK && describe) {
                        takeShape(t.p, res);
                        t.made = true;
                    } else if (st == PGRES_FATAL_ERROR && !refusedOne) {
                        refusedOne = &t;
                        refusal = ServerError(conn, res);
                    }
                    PQclear(PQgetResult(conn));
                }
            }
            return true;
        });
    if (refusedOne) {
        // The server refused to prepare one: nothing after it ran. That one is said, with why,
        // the others as skipped.
        for (qsizetype i = 0; i < items.size(); ++i) {
            out[i] = KeptResult();
            out[i].said = r.kept[size_t(i)] != &refusedOne->p;
            if (!out[i].said)
                out[i].error = refusal;
        }
    }
    // Those the server prepared and described are kept (not those after a refusal, which it
    // skipped).
    for (ToPrepare &t : preparing) {
        if (!t.made)
            continue;
        if (qsizetype(g_prepared.size()) >= kPrepared)
            dropLeastUsed(conn);
        g_prepared.emplace(t.key, std::move(t.p));
    }
    return true;
}

bool SendKeptAheadOnPg(const QList<BatchStatement> &items, PgSentAhead &ahead)
{
    if (FailureInjectorSet() || items.isEmpty())
        return false;
    const bool first = ahead.kept.empty();
    // Not after a statement of Qt's driver whose answer it has not read to the end: when it reads
    // or drops the rest, it would take these statements' answers instead.
    PGconn *conn = ahead.conn;
    if (first) {
        PGconn *handle = PgHandle();
        const PGTransactionStatusType t = handle ? PQtransactionStatus(handle) : PQTRANS_UNKNOWN;
        if ((t != PQTRANS_IDLE && t != PQTRANS_INTRANS) || !(conn = freeConnection()))
            return false;
    }
    Ready r;
    QList<KeptResult> refused;
    if (ready(conn, items, 0, false, r, refused) != Readiness::Ready)
        return false;
    if (first && PQenterPipelineMode(conn) != 1)
        return false;
    // What did not go (a broken connection) is found unanswered when the answers are read.
    send(conn, items, 0, r);
    // Out of libpq's buffer now, for the server to run while this side works. The server is asked
    // to send their answers as they come, not only at the sync: whatever reads the connection
    // next finds them there and never waits on an answer held back.
    PQsendFlushRequest(conn);
    PQflush(conn);
    ahead.conn = conn;
    for (qsizetype i = 0; i < items.size(); ++i) {
        ahead.kept.push_back(r.kept[size_t(i)]);
        ahead.limits.push_back(items.at(i).limit);
    }
    return true;
}

void DropKeptAheadOnPg(PgSentAhead &sent)
{
    // Nothing to read on a connection that closed meanwhile (its statements went with it).
    if (sent.kept.empty() || sent.conn != g_conn)
        return;
    const PgSentAhead ahead = std::exchange(sent, PgSentAhead());
    QList<KeptResult> unread(qsizetype(ahead.kept.size()));
    collect(
        ahead.conn, qsizetype(ahead.kept.size()), qsizetype(ahead.kept.size()),
        [&](qsizetype i) { return ahead.kept[size_t(i)]; }, [](qsizetype) { return qsizetype(1); }, unread);
}

quint64 PgKeptTrips() { return g_trips; }

void ForgetPgKept()
{
    g_prepared.clear();
    g_conn = nullptr;
}

}  // namespace kalmor
