#include "core/db/PgKept.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/PgWire.h"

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

QSqlError pgError(PGconn *conn, const PGresult *res)
{
    const char *code = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    return QSqlError(u"Unable to create query"_s, text, QSqlError::StatementError,
                     code ? QString::fromLatin1(code) : QString());
}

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

// The statement prepared on the server, and what its rows hold. nullptr when the server refused
// it (Qt's driver then runs it and reports why).
Prepared *prepared(PGconn *conn, const QString &sql)
{
    auto it = g_prepared.find(sql);
    if (it != g_prepared.end())
        return &it->second;
    if (qsizetype(g_prepared.size()) >= kPrepared)
        dropLeastUsed(conn);
    Prepared p;
    p.name = "kalmor_kept_" + QByteArray::number(++g_serial);
    const QByteArray text = numberedPlaceholders(sql);
    const PgResult made(PQprepare(conn, p.name.constData(), text.constData(), 0, nullptr), PQclear);
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK)
        return nullptr;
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
    return &g_prepared.emplace(sql, std::move(p)).first->second;
}

}  // namespace

bool RunKeptOnPg(const QString &sql, const Params &params, qsizetype limit, KeptResult &out)
{
    PGconn *conn = PgHandle();
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    // Qt's driver reads a forward-only statement's rows one by one and leaves the end of its
    // result unread until it sends its next statement, when it reads and drops what is left. Every
    // such statement here was read and finished before this one (RunKeptStatement): what is left
    // is read and dropped now, as the driver would.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        while (PGresult *left = PQgetResult(conn))
            PQclear(left);
        if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
            return false;
    }
    if (conn != g_conn) {
        g_prepared.clear();
        g_conn = conn;
    }
    ParamTexts texts;
    if (!texts.set(params))
        return false;
    Prepared *p = prepared(conn, sql);
    if (!p || !p->usable)
        return false;
    p->used = ++g_uses;
    out = KeptResult();
    if (InjectedFailure(sql))
        return true;
    const PgResult res(PQexecPrepared(conn, p->name.constData(), texts.count(), texts.values(), nullptr, nullptr, 0),
                       PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        out.error = pgError(conn, res.get());
        return true;
    }
    out.ran = true;
    out.affected = QByteArray(PQcmdTuples(res.get())).toInt();
    const int rows = PQntuples(res.get()), n = int(p->types.size());
    const int take = limit > 0 && limit < rows ? int(limit) : rows;
    out.rows.reserve(take);
    for (int r = 0; r < take; ++r) {
        QSqlRecord rec = p->shape;
        for (int i = 0; i < n; ++i) {
            if (!PQgetisnull(res.get(), r, i))
                rec.setValue(i, qtValue(p->types[size_t(i)], PQgetvalue(res.get(), r, i), PQgetlength(res.get(), r, i)));
        }
        out.rows << rec;
    }
    return true;
}

void ForgetPgKept()
{
    g_prepared.clear();
    g_conn = nullptr;
}

}  // namespace kalmor
