#include "core/db/PgKept.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/PgWire.h"
#include "core/db/StatementBatch.h"

#include <QSqlField>

#include <memory>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

using namespace pgwire;
using PgResult = std::unique_ptr<PGresult, void (*)(PGresult *)>;

struct Prepared {
    QByteArray name;
    bool usable = false;       // every result column converted here
    std::vector<Oid> types;    // of the result columns
    QSqlRecord shape;          // their names and value types, without values
    quint64 used = 0;
};

// The statements prepared on the connection `g_conn`, by statement text; as many as the driver's
// kept queries (PreparedQuery), the least used dropped beyond that.
std::unordered_map<QString, Prepared> g_prepared;
PGconn *g_conn = nullptr;
quint64 g_uses = 0;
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
Prepared *prepared(PGconn *conn, const QString &sql, const Params &params, QSqlError *refused = nullptr)
{
    const QList<int> moments = MomentParams(params);
    QString key = sql;
    for (const int i : moments)
        key += u'\x1f' + QString::number(i);
    auto it = g_prepared.find(key);
    if (it != g_prepared.end())
        return &it->second;
    if (qsizetype(g_prepared.size()) >= kPrepared)
        dropLeastUsed(conn);
    Prepared p;
    p.name = "kalmor_kept_" + QByteArray::number(++g_serial);
    const QByteArray text = numberedPlaceholders(sql);
    constexpr Oid kTimestampTz = 1184;
    std::vector<Oid> types;
    if (!moments.isEmpty()) {
        types.assign(size_t(params.size()), 0);
        for (const int i : moments)
            types[size_t(i)] = kTimestampTz;
    }
    const PgResult made(PQprepare(conn, p.name.constData(), text.constData(), int(types.size()),
                                  types.empty() ? nullptr : types.data()),
                        PQclear);
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        if (refused)
            *refused = ServerError(conn, made.get());
        return nullptr;
    }
    const PgResult described(PQdescribePrepared(conn, p.name.constData()), PQclear);
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        return nullptr;
    p.usable = true;
    for (int i = 0, n = PQnfields(described.get()); i < n; ++i) {
        const Oid type = PQftype(described.get(), i);
        const QMetaType qt = qtType(type);
        p.usable = p.usable && qt.isValid();
        p.types.push_back(type);
        p.shape.append(QSqlField(QString::fromUtf8(PQfname(described.get(), i)), qt));
    }
    return &g_prepared.emplace(key, std::move(p)).first->second;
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
    out.affected = QByteArray(PQcmdTuples(const_cast<PGresult *>(res))).toInt();
    if (!p)
        return;
    const int rows = PQntuples(res), n = int(p->types.size());
    const int take = limit > 0 && limit < rows ? int(limit) : rows;
    out.rows.reserve(take);
    for (int r = 0; r < take; ++r) {
        QSqlRecord rec = p->shape;
        for (int i = 0; i < n; ++i) {
            if (!PQgetisnull(res, r, i))
                rec.setValue(i, qtValue(p->types[size_t(i)], PQgetvalue(res, r, i), PQgetlength(res, r, i)));
        }
        out.rows << rec;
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
    const PgResult res(PQexecPrepared(conn, p->name.constData(), texts.count(), texts.values(), nullptr, nullptr, 0),
                       PQclear);
    takeResult(conn, p, res.get(), limit, out);
    return true;
}

bool RunKeptBatchOnPg(const QList<BatchStatement> &items, QList<KeptResult> &out)
{
    // A test steering statements sees each just before it runs, and may run statements of its own
    // on the connection then: one after the other.
    PGconn *conn = FailureInjectorSet() ? nullptr : freeConnection();
    if (!conn || items.isEmpty())
        return false;
    // Everything that could keep a statement from going this way is settled before any is sent:
    // the values' texts and the statements prepared. A statement without values (COMMIT) goes as
    // it is.
    std::vector<ParamTexts> texts(size_t(items.size()));
    std::vector<Prepared *> kept(size_t(items.size()), nullptr);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BatchStatement &b = items.at(i);
        if (b.params.isEmpty())
            continue;
        if (!texts[size_t(i)].set(b.params))
            return false;
        QSqlError refused;
        Prepared *p = prepared(conn, b.sql, b.params, &refused);
        if (!p && refused.isValid() && PQtransactionStatus(conn) == PQTRANS_INERROR) {
            // The refusal ended the transaction: every statement would now fail for that alone,
            // so the refused one is the one said, and none of the batch goes.
            out = QList<KeptResult>(items.size());
            for (KeptResult &k : out)
                k.said = true;
            out[i].said = false;
            out[i].error = refused;
            return true;
        }
        if (!p || !p->usable)
            return false;
        p->used = ++g_uses;
        kept[size_t(i)] = p;
    }
    if (PQenterPipelineMode(conn) != 1)
        return false;
    out = QList<KeptResult>(items.size());
    qsizetype sent = 0;
    bool sendFailed = false;
    for (; sent < items.size(); ++sent) {
        const BatchStatement &b = items.at(sent);
        const Prepared *p = kept[size_t(sent)];
        const int queued = p ? PQsendQueryPrepared(conn, p->name.constData(), texts[size_t(sent)].count(),
                                                   texts[size_t(sent)].values(), nullptr, nullptr, 0)
                             : PQsendQueryParams(conn, b.sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (queued != 1) {
            sendFailed = true;
            break;
        }
    }
    // The answers come in the order sent, each ended by a null; the sync's own answer last. (The
    // statements of a batch answer with a few rows each: what they send back fits the socket's
    // buffers, so the server never waits on a client still sending.)
    bool ok = PQpipelineSync(conn) == 1;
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
            takeResult(conn, kept[size_t(i)], res, items.at(i).limit, out[i]);
        PQclear(PQgetResult(conn));
    }
    if (ok) {
        const PgResult sync(PQgetResult(conn), PQclear);
        ok = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    }
    if (!ok || sendFailed) {
        // The connection broke mid-way: whatever was not answered failed with its error.
        const QSqlError lost = ServerError(conn, nullptr);
        const qsizetype upTo = std::min(items.size(), sendFailed ? sent + 1 : sent);
        for (qsizetype i = 0; i < upTo; ++i)
            if (!out[i].ran && !out[i].said && !out[i].error.isValid())
                out[i].error = lost;
    }
    PQexitPipelineMode(conn);
    return true;
}


void ForgetPgKept()
{
    g_prepared.clear();
    g_conn = nullptr;
}

}  // namespace kalmor
