#include "core/db/NumbersTrip.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/PgWire.h"
#include "core/db/StatementBatch.h"

#include <unordered_map>

namespace kalmor {

namespace {

using namespace pgwire;

// The trip whose answer is still to be read: one at a time.
NumbersTrip *g_onItsWay = nullptr;

// The statements prepared on the numbering connection, by text: planned once, not on every trip.
PGconn *g_numbersPreparedOn = nullptr;
std::unordered_map<QString, QByteArray> g_numbersPrepared;

// The name the statement is prepared under on the connection; empty when the server refused it.
QByteArray preparedName(PGconn *conn, const QString &sql)
{
    if (conn != g_numbersPreparedOn) {
        g_numbersPrepared.clear();
        g_numbersPreparedOn = conn;
    }
    if (const auto it = g_numbersPrepared.find(sql); it != g_numbersPrepared.end())
        return it->second;
    const QByteArray name = "kalmor_numbers_" + QByteArray::number(qulonglong(g_numbersPrepared.size() + 1));
    PGresult *made = PQprepare(conn, name.constData(), numberedPlaceholders(sql).constData(), 0, nullptr);
    const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
    PQclear(made);
    if (!ok)
        return QByteArray();
    g_numbersPrepared.emplace(sql, name);
    return name;
}

}  // namespace

void NumbersTrip::forgetPrepared()
{
    settleAny();
    g_numbersPrepared.clear();
    g_numbersPreparedOn = nullptr;
}

void NumbersTrip::settleAny()
{
    if (g_onItsWay)
        g_onItsWay->settle();
}

NumbersTrip::~NumbersTrip() { settle(); }

bool NumbersTrip::send(const QString &sql, const Params &params)
{
    settleAny();
    m_rows.clear();
    m_error = QSqlError();
    m_sent = m_ok = false;
    if (CurrentEngine() != Engine::Postgres || FailureInjectorSet())
        return false;
    const QSqlDatabase db = NumbersConnection();
    PGconn *conn = db.isOpen() ? PgHandleOf(db) : nullptr;
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    // Qt's driver leaves the end of a forward-only statement's result unread until its next
    // statement: it is read and dropped now, as the driver would.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult *left = PQgetResult(conn))
            PQclear(left);
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    ParamTexts texts;
    if (!texts.set(params))
        return false;
    const QByteArray name = preparedName(conn, sql);
    if (name.isEmpty() || !PQsendQueryPrepared(conn, name.constData(), texts.count(), texts.values(), nullptr, nullptr, 0))
        return false;
    PQflush(conn);
    m_conn = conn;
    m_sent = true;
    g_onItsWay = this;
    return true;
}

void NumbersTrip::settle()
{
    if (!m_conn)
        return;
    PGconn *conn = std::exchange(m_conn, nullptr);
    if (g_onItsWay == this)
        g_onItsWay = nullptr;
    bool answered = false;
    while (PGresult *res = PQgetResult(conn)) {
        if (!answered) {
            answered = true;
            const ExecStatusType status = PQresultStatus(res);
            m_ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
            if (!m_ok)
                m_error = ServerError(conn, res);
            for (int r = 0; m_ok && r < PQntuples(res); ++r) {
                QVariantList row;
                for (int i = 0; i < PQnfields(res); ++i)
                    row << (PQgetisnull(res, r, i) ? QVariant(qtType(PQftype(res, i)))
                                                   : qtValue(PQftype(res, i), PQgetvalue(res, r, i), PQgetlength(res, r, i)));
                m_rows << row;
            }
        }
        PQclear(res);
    }
    if (!answered)
        m_error = ServerError(conn, nullptr);
}

bool NumbersTrip::take(QList<QVariantList> &rows, QSqlError *error)
{
    settle();
    rows = std::exchange(m_rows, {});
    *error = std::exchange(m_error, {});
    const bool ok = m_sent && m_ok;
    m_sent = m_ok = false;
    return ok;
}

}  // namespace kalmor
