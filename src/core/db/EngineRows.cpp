#include "core/db/EngineRows.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/PgWire.h"
#include "core/db/Sql.h"
#include "core/db/SqliteKept.h"
#include "core/db/StatementBatch.h"

#include <QDate>
#include <QSqlError>

#include <charconv>
#include <memory>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// --- SQLite ------------------------------------------------------------------------------------

// The name Qt's SQLite driver gives a result column: without quotes and table prefix.
QString sqliteFieldName(sqlite3_stmt *stmt, int i)
{
    QString name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(u'"');
    return name.mid(name.lastIndexOf(u'.') + 1);
}

bool streamSqlite(sqlite3 *db, const QString &sql, const Params &params, RowSink &sink, QString *error)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(raw);
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
    if (sqlite3_bind_parameter_count(raw) != params.size()) {
        *error = u"Parameter count mismatch"_s;
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (BindSqliteValue(raw, i + 1, params.at(i)) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    const int n = sqlite3_column_count(raw);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << sqliteFieldName(raw, i);
    sink.fields(names);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            // One call into the statement per cell: the value's own accessors then read it
            // without the statement's checks and locking around each of them. (SQLite calls such
            // a value unprotected: safe here, as the program's connection is used by this
            // thread alone, and each value is read before the next step.)
            sqlite3_value *v = sqlite3_column_value(raw, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: sink.integer(i, sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: sink.real(i, sqlite3_value_double(v)); break;
            case SQLITE_NULL: sink.null(i); break;
            case SQLITE_BLOB: {
                const char *b = static_cast<const char *>(sqlite3_value_blob(v));
                sink.variant(i, QByteArray(b, sqlite3_value_bytes(v)));
                break;
            }
            default: {
                const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
                sink.text(i, QByteArrayView(t, sqlite3_value_bytes(v)));
                break;
            }
            }
        }
        sink.rowDone();
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// --- PostgreSQL --------------------------------------------------------------------------------

using namespace pgwire;

// Hands one row of a result on, each cell converted by its column's kind.
void pgRow(const PGresult *res, int r, const std::vector<PgKind> &kinds, RowSink &sink)
{
    const int n = int(kinds.size());
    for (int i = 0; i < n; ++i) {
        if (PQgetisnull(res, r, i)) {
            sink.null(i);
            continue;
        }
        const char *s = PQgetvalue(res, r, i);
        const int len = PQgetlength(res, r, i);
        bool ok = true;
        switch (kinds[size_t(i)]) {
        case PgKind::Integer: {
            qint64 v = 0;
            const auto [end, ec] = std::from_chars(s, s + len, v);
            ok = ec == std::errc() && end == s + len;
            if (ok)
                sink.integer(i, v);
            break;
        }
        case PgKind::Real: {
            const double d = pgReal(s, len, &ok);
            if (ok)
                sink.real(i, d);
            break;
        }
        case PgKind::Text: sink.text(i, QByteArrayView(s, len)); break;
        case PgKind::Bool: sink.integer(i, s[0] == 't' ? 1 : 0); break;
        case PgKind::Date: {
            qint64 jd = 0;
            if (pgDay(s, len, &jd))
                sink.day(i, jd);
            else
                sink.variant(i, QDate::fromString(QString::fromLatin1(s, len), Qt::ISODate));
            break;
        }
        case PgKind::Unsupported: break;
        }
        if (!ok)
            sink.null(i);
    }
    sink.rowDone();
}

// Reads whatever is left of the statement sent last, so the connection takes the next one.
void drainPg(PGconn *conn)
{
    while (PGresult *r = PQgetResult(conn))
        PQclear(r);
}

enum class PgOutcome { Done, Failed, UseQt };

PgOutcome streamPg(PGconn *conn, const QString &sql, const Params &params, RowSink &sink, QString *error)
{
    // A result of another statement still being read: Qt's driver knows how to finish it.
    if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return PgOutcome::UseQt;
    ParamTexts texts;
    if (!texts.set(params))
        return PgOutcome::UseQt;
    // Rows come one at a time (single-row mode) rather than as one result of them all: the
    // client then never holds hundreds of thousands of rows twice, and the memory of each row is
    // used again for the next instead of fresh pages for all of them.
    const QByteArray text = numberedPlaceholders(sql);
    if (!PQsendQueryParams(conn, text.constData(), texts.count(), nullptr, texts.values(), nullptr, nullptr, 0)) {
        *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        drainPg(conn);
        return PgOutcome::Failed;
    }
    PQsetSingleRowMode(conn);
    std::vector<PgKind> kinds;
    bool described = false;
    PgOutcome outcome = PgOutcome::Done;
    while (PGresult *raw = PQgetResult(conn)) {
        const std::unique_ptr<PGresult, void (*)(PGresult *)> res(raw, PQclear);
        if (outcome != PgOutcome::Done)
            continue;  // the rest of a statement given up: read to its end, the connection is free then
        const ExecStatusType status = PQresultStatus(raw);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            *error = QString::fromUtf8(PQresultErrorMessage(raw)).trimmed();
            outcome = PgOutcome::Failed;
            continue;
        }
        if (!described) {
            described = true;
            const int n = PQnfields(raw);
            kinds.resize(size_t(n));
            QStringList names;
            for (int i = 0; i < n; ++i) {
                kinds[size_t(i)] = pgKind(PQftype(raw, i));
                names << QString::fromUtf8(PQfname(raw, i));
                if (kinds[size_t(i)] == PgKind::Unsupported)
                    outcome = PgOutcome::UseQt;
            }
            if (outcome != PgOutcome::Done)
                continue;
            sink.fields(names);
        }
        const int rows = PQntuples(raw);
        for (int r = 0; r < rows; ++r)
            pgRow(raw, r, kinds, sink);
    }
    return outcome;
}

bool streamThroughQt(const QString &sql, const Params &params, RowSink &sink, QString *error)
{
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!ExecQuiet(q, sql, params)) {
        *error = q.lastError().text();
        return false;
    }
    StreamQueryRows(q, sink);
    return true;
}

}  // namespace

bool StreamRows(const QString &sql, const Params &params, RowSink &sink, QString *error)
{
    // Writes waiting in a batch come before what this reads.
    if (HasDeferredWrites() && !FlushDeferredWrites()) {
        *error = u"an earlier statement failed"_s;
        return false;
    }
    if (InjectedFailure(sql)) {
        *error = u"failure injected by a test"_s;
        return false;
    }
    if (HoldsNul(params)) {
        *error = kNulInText;
        return false;
    }
    if (sqlite3 *db = SqliteHandle())
        return streamSqlite(db, sql, params, sink, error);
    if (PGconn *conn = PgHandle()) {
        switch (streamPg(conn, sql, params, sink, error)) {
        case PgOutcome::Done: return true;
        case PgOutcome::Failed: return false;
        case PgOutcome::UseQt: break;
        }
    }
    return streamThroughQt(sql, params, sink, error);
}

void StreamQueryRows(QSqlQuery &query, RowSink &sink)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    sink.fields(names);
    const int n = int(names.size());
    while (query.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = query.value(i);
            if (!v.isValid() || v.isNull()) {
                sink.null(i);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::Bool: sink.integer(i, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: sink.real(i, v.toDouble()); break;
            case QMetaType::QString: sink.text(i, v.toString().toUtf8()); break;
            case QMetaType::QDate: sink.day(i, v.toDate().toJulianDay()); break;
            default: sink.variant(i, v); break;
            }
        }
        sink.rowDone();
    }
}

}  // namespace kalmor
