#include "core/db/BulkInsert.h"

#include "core/db/Database.h"
#include "core/db/EngineHandle.h"
#include "core/db/MessageHook.h"
#include "core/db/RowWrite.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <vector>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// Bound values per statement: well under SQLite's limit of 32766 and kind to PostgreSQL's planner.
constexpr int kValuesPerStatement = 4000;
// COPY text handed to the server at a time: small enough that the server stores the first rows
// while the next are made, large enough that the hand-over costs nothing.
constexpr size_t kCopyChunk = size_t(64) << 10;
// Rows waiting for their IDs gathered before they are sent.
constexpr size_t kIdlessBytes = size_t(8) << 20;

using PgResult = std::unique_ptr<PGresult, void (*)(PGresult *)>;

void appendNumber(std::string &out, auto n)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// A text as UTF-8 with COPY's escapes for the backslash, tab and line ends.
void appendCopyText(std::string &out, const QString &t)
{
    const qsizetype n = t.size();
    const char16_t *s = reinterpret_cast<const char16_t *>(t.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            switch (c) {
            case u'\\': out += "\\\\"; break;
            case u'\t': out += "\\t"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            default: out += char(c); break;
            }
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            out += "\xEF\xBF\xBD";  // half a pair: the replacement character, as Qt writes it
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// A value in COPY's text format: \N for NULL, the backslash, tab and line ends escaped.
void appendCopyValue(std::string &out, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int: appendNumber(out, v.toInt()); return;
    case QMetaType::LongLong: appendNumber(out, v.toLongLong()); return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out += "NaN";
        else if (std::isinf(d))
            out += d > 0 ? "Infinity" : "-Infinity";
        else
            appendNumber(out, d);  // the shortest digits that give the double back
        return;
    }
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            out += "\\N";
        else
            out += v.toDate().toString(Qt::ISODate).toStdString();
        return;
    case QMetaType::QString: appendCopyText(out, *static_cast<const QString *>(v.constData())); return;
    default: appendCopyText(out, v.toString()); return;
    }
}

// The error with its SQLSTATE, so that a deadlock or a code taken meanwhile counts as a clash.
QSqlError pgError(PGconn *conn, const PGresult *r)
{
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QString(), text, QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
}

// Every result of the statement just sent; false with the first error.
bool drainResults(PGconn *conn, QSqlError *error)
{
    bool ok = true;
    while (PGresult *r = PQgetResult(conn)) {
        if (ok && PQresultStatus(r) != PGRES_COMMAND_OK) {
            *error = pgError(conn, r);
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

}  // namespace

BulkInsert::BulkInsert(const QString &table, const QStringList &columns, const QStringList &returning)
    : m_table(table), m_columns(columns), m_returning(returning)
{
    const TableDef *t = FindTable(table);
    for (const QString &c : columns)
        m_kinds << int(t && t->hasColumn(c) ? t->kindOf(c) : ColKind::Text);
    m_batch = qMax(1, kValuesPerStatement / qMax(1, int(columns.size())));
    // COPY on PostgreSQL, unless a column holds times of day (the driver sends those with their
    // zone) or a returned column is neither the ID drawn beforehand nor one of the values.
    m_copy = CurrentEngine() == Engine::Postgres && t && !m_kinds.contains(int(ColKind::Timestamp));
    for (const QString &r : returning) {
        int at = -1;
        if (r.compare(u"ID"_s, Qt::CaseInsensitive) == 0)
            m_withIds = true;
        else if ((at = int(columns.indexOf(r, Qt::CaseInsensitive))) < 0)
            m_copy = false;
        m_returnedFrom << at;
    }
}

BulkInsert::~BulkInsert() { abandonCopy(); }

QString BulkInsert::statement(int rows) const
{
    QStringList cols;
    for (const QString &c : m_columns)
        cols << ColumnSql(c);
    const QString one = u"("_s + QStringList(m_columns.size(), u"?"_s).join(u',') + u")"_s;
    QString sql = u"INSERT INTO %1 (%2) VALUES "_s.arg(m_table, cols.join(u','));
    sql += QStringList(rows, one).join(u',');
    if (!m_returning.isEmpty())
        sql += u" RETURNING "_s + m_returning.join(u',');
    return sql;
}

bool BulkInsert::add(const Params &row)
{
    if (m_copy && !m_copyStarted && !startCopy())
        return false;
    if (m_copy)
        return addCopy(row);
    for (int c = 0; c < m_columns.size(); ++c)
        m_waiting << BindableValue(ColKind(m_kinds.at(c)), row.value(c));
    ++m_waitingRows;
    return m_waitingRows < m_batch || flush();
}

bool BulkInsert::finish()
{
    if (!m_copy)
        return m_waitingRows == 0 || flush();
    if (!m_copyStarted)
        return true;
    if (InjectedFailure(statement(1)))
        return failed(QSqlError());
    if (!m_idlessEnds.empty() && !sendIdless())
        return false;
    return !m_copyOpen || (sendCopy() && closeCopy());
}

bool BulkInsert::flush()
{
    if (InjectedFailure(statement(1))) {
        m_waiting.clear();
        m_waitingRows = 0;
        return failed(QSqlError());
    }
    const bool ok = flushInserts();
    m_waiting.clear();
    m_waitingRows = 0;
    return ok;
}

bool BulkInsert::failed(const QSqlError &error)
{
    abandonCopy();
    if (error.isValid())
        qWarning().noquote() << "ExecSQL:" << error.text();
    // A clash with another workstation is run again by the action, without an SQL message.
    ReportFailedStatement(error, u"ExecSQL出错"_s + statement(1));
    return false;
}

bool BulkInsert::flushInserts()
{
    const int n = int(m_columns.size());
    for (int done = 0; done < m_waitingRows;) {
        const int rows = qMin(m_batch, m_waitingRows - done);
        QSqlQuery partial(Db());
        QSqlQuery *q = &partial;
        bool ok = true;
        if (rows == m_batch) {
            if (!m_full) {
                m_full = std::make_unique<QSqlQuery>(Db());
                if (!m_full->prepare(statement(rows))) {
                    const QSqlError error = m_full->lastError();
                    m_full.reset();
                    return failed(error);
                }
            }
            q = m_full.get();
        } else {
            ok = partial.prepare(statement(rows));
        }
        if (ok) {
            for (int i = 0; i < rows * n; ++i)
                q->bindValue(i, m_waiting.at(qsizetype(done) * n + i));
            ok = q->exec();
        }
        if (!ok)
            return failed(q->lastError());
        if (!m_returning.isEmpty()) {
            const int k = int(m_returning.size());
            while (q->next()) {
                QVector<QVariant> r(k);
                for (int i = 0; i < k; ++i)
                    r[i] = q->value(i);
                m_returned << r;
            }
        }
        q->finish();
        done += rows;
    }
    return true;
}

// The first row: COPY when the driver's handle is free for it, and the IDs drawn for the rows
// announced, so that they travel as they come.
bool BulkInsert::startCopy()
{
    m_copyStarted = true;
    PGconn *conn = PgHandle();
    // A result of another statement still being read: the driver's own way then.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        m_copy = false;
        return true;
    }
    if (InjectedFailure(statement(1)))
        return failed(QSqlError());
    if (m_withIds && m_expected > 0 && !drawIds(m_expected, m_ids))
        return false;
    return (m_withIds && m_ids.empty()) || openCopy();
}

bool BulkInsert::addCopy(const Params &row)
{
    const int n = int(m_columns.size());
    QVarLengthArray<QVariant, 16> values(n);
    for (int c = 0; c < n; ++c)
        values[c] = BindableValue(ColKind(m_kinds.at(c)), row.value(c));
    const bool idless = m_withIds && m_nextId == m_ids.size();
    std::string &out = idless ? m_idless : m_copyText;
    qint64 id = 0;
    if (m_withIds && !idless) {
        id = m_ids[m_nextId++];
        appendNumber(out, id);
        out += '\t';
    }
    for (int c = 0; c < n; ++c) {
        if (c > 0)
            out += '\t';
        appendCopyValue(out, values[c]);
    }
    out += '\n';
    if (!m_returning.isEmpty()) {
        if (idless && m_idlessEnds.empty())
            m_firstIdless = m_returned.size();
        QVector<QVariant> r;
        r.reserve(m_returnedFrom.size());
        for (const int at : m_returnedFrom)
            r << (at >= 0 ? values[at] : idless ? QVariant() : QVariant(id));
        m_returned << r;
    }
    if (idless) {
        m_idlessEnds.push_back(m_idless.size());
        return m_idless.size() < kIdlessBytes || sendIdless();
    }
    return m_copyText.size() < kCopyChunk || sendCopy();
}

bool BulkInsert::openCopy()
{
    PGconn *conn = PgHandle();
    QStringList cols;
    if (m_withIds)
        cols << u"ID"_s;
    for (const QString &c : m_columns)
        cols << ColumnSql(c);
    const QByteArray copy = u"COPY %1 (%2) FROM STDIN"_s.arg(m_table, cols.join(u',')).toUtf8();
    const PgResult r(PQexec(conn, copy.constData()), PQclear);
    if (PQresultStatus(r.get()) != PGRES_COPY_IN) {
        const QSqlError error = pgError(conn, r.get());
        QSqlError ignored;
        drainResults(conn, &ignored);
        return failed(error);
    }
    m_copyOpen = true;
    m_copyText.reserve(kCopyChunk + (size_t(4) << 10));
    return true;
}

bool BulkInsert::sendCopy()
{
    if (m_copyText.empty())
        return true;
    PGconn *conn = PgHandle();
    const bool sent = PQputCopyData(conn, m_copyText.data(), int(m_copyText.size())) == 1;
    m_copyText.clear();
    if (sent)
        return true;
    // The server refused a row already and ended the COPY: its own message says which.
    QSqlError error = pgError(conn, nullptr);
    PQputCopyEnd(conn, "the rows could not be sent");
    drainResults(conn, &error);
    m_copyOpen = false;
    return failed(error);
}

bool BulkInsert::closeCopy()
{
    PGconn *conn = PgHandle();
    m_copyOpen = false;
    const bool ended = PQputCopyEnd(conn, nullptr) == 1;
    QSqlError error;
    if (!drainResults(conn, &error) || !ended)
        return failed(error.isValid() ? error : pgError(conn, nullptr));
    return true;
}

// A COPY left open by a failure: ended as failed, so that the transaction can be rolled back.
void BulkInsert::abandonCopy()
{
    if (!m_copyOpen)
        return;
    m_copyOpen = false;
    m_copyText.clear();
    if (PGconn *conn = PgHandle()) {
        PQputCopyEnd(conn, "abandoned");
        QSqlError ignored;
        drainResults(conn, &ignored);
    }
}

// IDs for `rows` rows, drawn from the table's sequence as the inserts would have drawn them.
bool BulkInsert::drawIds(qsizetype rows, std::vector<qint64> &ids)
{
    PGconn *conn = PgHandle();
    const QByteArray table = m_table.toLower().toUtf8(), count = QByteArray::number(rows);
    const char *values[] = {table.constData(), count.constData()};
    const PgResult r(PQexecParams(conn, "SELECT nextval((SELECT pg_get_serial_sequence($1,'id')::regclass)) FROM generate_series(1,$2::int)",
                                  2, nullptr, values, nullptr, nullptr, 0),
                     PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != rows)
        return failed(pgError(conn, r.get()));
    ids.clear();
    ids.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        ids.push_back(std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10));
    std::sort(ids.begin(), ids.end());
    m_nextId = 0;
    return true;
}

// The rows that came without an ID: the COPY running ends, their IDs are drawn, and they go in
// a COPY of their own.
bool BulkInsert::sendIdless()
{
    if (m_copyOpen && !(sendCopy() && closeCopy()))
        return false;
    const qsizetype rows = qsizetype(m_idlessEnds.size());
    if (!drawIds(rows, m_ids) || !openCopy())
        return false;
    size_t start = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const qint64 id = m_ids[m_nextId++];
        appendNumber(m_copyText, id);
        m_copyText += '\t';
        m_copyText.append(m_idless, start, m_idlessEnds[size_t(i)] - start);
        start = m_idlessEnds[size_t(i)];
        if (!m_returning.isEmpty())
            for (int k = 0; k < m_returnedFrom.size(); ++k)
                if (m_returnedFrom.at(k) < 0)
                    m_returned[m_firstIdless + i][k] = id;
        if (m_copyText.size() >= kCopyChunk && !sendCopy())
            return false;
    }
    m_idless.clear();
    m_idlessEnds.clear();
    return true;
}

}  // namespace kalmor
