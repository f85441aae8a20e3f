/*
 * Gathers rows and writes them in bulk, as multi-row INSERTs or as a PostgreSQL COPY. The
 * constructor picks the way and the batch size; add() converts and queues values, and flush() runs
 * when a batch is full or finish() is called. The typed values in m_waiting are kept in both ways,
 * because flushCopy() may fall back to flushInserts() and takes returned columns from them.
 * Earlier batches are already written when a later one fails, so only the caller's transaction can
 * undo them.
 */
#include "core/BulkInsert.h"

#include "core/Database.h"
#include "core/EngineHandle.h"
#include "core/MessageHook.h"
#include "core/RowWrite.h"
#include "core/Schema.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {
// Bound values per statement: well under SQLite's limit of 32766 and kind to PostgreSQL's planner.
constexpr int kValuesPerStatement = 4000;
// COPY text gathered before it is sent.
constexpr qsizetype kCopyBytes = qsizetype(8) << 20;

using PgResult = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// A value in COPY's text format: \N for NULL, the backslash, tab and line ends escaped.
void appendCopyValue(QByteArray &out, const QVariant &v)
{
    // NULL has to be told apart first: converted to text it would become an empty string, which
    // COPY stores as a value of its own.
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The shortest form that reads back as the same double, so 0.1 goes out as 0.1 and no
        // precision is lost. NaN and the infinities are spelled the way PostgreSQL reads them.
        out += std::isnan(d) ? QByteArray("NaN")
               : std::isinf(d) ? QByteArray(d > 0 ? "Infinity" : "-Infinity")
                               : QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        return;
    }
    case QMetaType::QDate:
        // A variant can hold an invalid date without being null itself, so the check above does
        // not catch it.
        if (!v.toDate().isValid())
            out += "\\N";
        else
            out += v.toDate().toString(Qt::ISODate).toLatin1();
        return;
    default: break;
    }
    const QByteArray t = v.toString().toUtf8();
    out.reserve(out.size() + t.size());
    // Going byte by byte is sound in UTF-8, where the bytes of a multi-byte character never equal
    // a backslash, tab or line end. An unescaped tab would start a new column and a line feed a
    // new row.
    for (const char c : t) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
}

// The error with its SQLSTATE, so that a deadlock or a code taken meanwhile counts as a clash.
QSqlError pgError(PGconn *conn, const PGresult *r)
{
    // Without a result, only the connection's message is available and the error carries no
    // SQLSTATE.
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QString(), text, QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
}

// Every result of the statement just sent; false with the first error.
bool drainResults(PGconn *conn, QSqlError *error)
{
    bool ok = true;
    // Reading goes on after an error until libpq returns null, since the connection takes no new
    // command before that. The first error is the one kept.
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
    // A column the schema does not know, or any column of an unknown table, is bound as text.
    for (const QString &c : columns)
        m_kinds << int(t && t->hasColumn(c) ? t->kindOf(c) : ColKind::Text);
    // With 7 columns this gives 4000 / 7 = 571 rows, or 3997 values. Above 4000 columns it is
    // still one row, so the loop in flushInserts() always advances.
    m_batch = qMax(1, kValuesPerStatement / qMax(1, int(columns.size())));
    // COPY on PostgreSQL, unless a column holds times of day (the driver sends those with their
    // zone) or a returned column is neither the ID drawn beforehand nor one of the values.
    m_copy = CurrentEngine() == Engine::Postgres && t && !m_kinds.contains(int(ColKind::Timestamp));
    for (const QString &r : returning)
        m_copy = m_copy && (r.compare(u"ID"_s, Qt::CaseInsensitive) == 0 || columns.contains(r, Qt::CaseInsensitive));
}

BulkInsert::~BulkInsert() = default;

QString BulkInsert::statement(int rows) const
{
    QStringList cols;
    for (const QString &c : m_columns)
        cols << ColumnSql(c);
    // For columns A and B and two rows the text ends in (A,B) VALUES (?,?),(?,?), so values are
    // bound row after row.
    const QString one = u"("_s + QStringList(m_columns.size(), u"?"_s).join(u',') + u")"_s;
    QString sql = u"INSERT INTO %1 (%2) VALUES "_s.arg(m_table, cols.join(u','));
    sql += QStringList(rows, one).join(u',');
    if (!m_returning.isEmpty())
        sql += u" RETURNING "_s + m_returning.join(u',');
    return sql;
}

bool BulkInsert::add(const Params &row)
{
    // Index of this row's first value in m_waiting, needed below to write the converted values,
    // not the raw ones, as COPY text.
    const qsizetype first = m_waiting.size();
    for (int c = 0; c < m_columns.size(); ++c)
        m_waiting << BindableValue(ColKind(m_kinds.at(c)), row.value(c));
    ++m_waitingRows;
    if (!m_copy)
        return m_waitingRows < m_batch || flush();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c > 0)
            m_copyText += '\t';
        appendCopyValue(m_copyText, m_waiting.at(first + c));
    }
    m_copyText += '\n';
    // The offset just past the line feed, by which flushCopy() cuts the text back into rows to put
    // an ID before each.
    m_lineEnds << m_copyText.size();
    // COPY goes by the size of the text and not by m_batch, so far more rows than one INSERT takes
    // may be waiting.
    return m_copyText.size() < kCopyBytes || flush();
}

// With nothing waiting this succeeds without running a statement.
bool BulkInsert::finish() { return m_waitingRows == 0 || flush(); }

bool BulkInsert::flush()
{
    // The one-row statement stands for the batch here, so the injector sees the same text whatever
    // the row count and for COPY too.
    if (InjectedFailure(statement(1))) {
        m_waiting.clear();
        m_waitingRows = 0;
        m_copyText.clear();
        m_lineEnds.clear();
        return failed(QSqlError());
    }
    const bool ok = m_copy ? flushCopy() : flushInserts();
    // The queue is emptied on failure as well: the rows are not tried again by a later add() or
    // finish().
    m_waiting.clear();
    m_waitingRows = 0;
    m_copyText.clear();
    m_lineEnds.clear();
    return ok;
}

// Returns false in every case so that callers can report and leave in one statement.
bool BulkInsert::failed(const QSqlError &error)
{
    if (error.isValid())
        qWarning().noquote() << "ExecSQL:" << error.text();
    // A clash with another workstation is run again by the action, without an SQL message.
    if (!NoteStatementError(error))
        ShowCoreMessage(u"ExecSQL出错"_s + statement(1));
    return false;
}

bool BulkInsert::flushInserts()
{
    const int n = int(m_columns.size());
    // Usually one round, but after a fallback from COPY the queue can hold many batches: 1200 rows
    // of 7 columns go as 571, 571 and 58.
    for (int done = 0; done < m_waitingRows;) {
        const int rows = qMin(m_batch, m_waitingRows - done);
        QSqlQuery partial(Db());
        QSqlQuery *q = &partial;
        bool ok = true;
        if (rows == m_batch) {
            // Prepared at the first full batch and kept for later flushes; a shorter remainder has
            // another text and gets its own query.
            if (!m_full) {
                m_full = std::make_unique<QSqlQuery>(Db());
                if (!m_full->prepare(statement(rows))) {
                    // The error is copied before the query is dropped. Dropping it keeps a later
                    // flush from running a statement that was never prepared.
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
        // Ends the statement so that it does not stay open on the connection, while m_full remains
        // prepared for the next batch.
        q->finish();
        done += rows;
    }
    return true;
}

bool BulkInsert::flushCopy()
{
    PGconn *conn = PgHandle();
    // A result of another statement still being read: the driver's own way then.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return flushInserts();
    const bool withIds = !m_returning.isEmpty();
    std::vector<qint64> ids;
    if (withIds) {
        // The rows' IDs, drawn from the table's sequence as the inserts would have drawn them.
        const QByteArray table = m_table.toLower().toUtf8(), count = QByteArray::number(m_waitingRows);
        const char *values[] = {table.constData(), count.constData()};
        const PgResult r(PQexecParams(conn, "SELECT nextval(pg_get_serial_sequence($1,'id')) FROM generate_series(1,$2::int)",
                                      2, nullptr, values, nullptr, nullptr, 0),
                         PQclear);
        // The count is checked too, because the code below takes one ID for every waiting row by
        // index.
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != m_waitingRows)
            return failed(pgError(conn, r.get()));
        for (int i = 0; i < m_waitingRows; ++i)
            ids.push_back(QByteArray(PQgetvalue(r.get(), i, 0)).toLongLong());
        // The order of the result rows is not promised. Sorted, IDs drawn as 12, 10, 11 go to the
        // rows as 10, 11, 12, in the order they were added.
        std::sort(ids.begin(), ids.end());
    }

    QStringList cols;
    if (withIds)
        cols << u"ID"_s;
    for (const QString &c : m_columns)
        cols << ColumnSql(c);
    const QByteArray copy = u"COPY %1 (%2) FROM STDIN"_s.arg(m_table, cols.join(u',')).toUtf8();
    {
        const PgResult r(PQexec(conn, copy.constData()), PQclear);
        if (PQresultStatus(r.get()) != PGRES_COPY_IN) {
            const QSqlError error = pgError(conn, r.get());
            QSqlError ignored;
            drainResults(conn, &ignored);
            return failed(error);
        }
    }
    bool sent = true;
    if (withIds) {
        QByteArray text;
        // Twelve bytes a row leave room for an 11-digit ID and its tab; longer ones only make the
        // buffer grow.
        text.reserve(m_copyText.size() + qsizetype(m_waitingRows) * 12);
        qsizetype start = 0;
        for (int i = 0; i < m_waitingRows; ++i) {
            text += QByteArray::number(ids[size_t(i)]);
            text += '\t';
            // Copies one row with its line feed. Two 4-byte lines have ends 4 and 8, so the second
            // row is the 4 bytes from offset 4.
            text.append(m_copyText.constData() + start, m_lineEnds.at(i) - start);
            start = m_lineEnds.at(i);
        }
        sent = PQputCopyData(conn, text.constData(), int(text.size())) == 1;
    } else {
        sent = PQputCopyData(conn, m_copyText.constData(), int(m_copyText.size())) == 1;
    }
    // The COPY is ended even when sending failed, or the connection would stay in copy mode. The
    // message given then makes the server reject the whole COPY.
    const bool ended = PQputCopyEnd(conn, sent ? nullptr : "the rows could not be sent") == 1;
    QSqlError error;
    // Draining comes first in the condition so that it happens whatever the other two flags say.
    if (!drainResults(conn, &error) || !sent || !ended)
        return failed(error.isValid() ? error : pgError(conn, nullptr));

    if (withIds) {
        // Where each returned column is among the values (-1: the ID).
        QVector<int> from;
        for (const QString &r : m_returning) {
            int at = -1;
            // For ID the loop does not run and at stays -1. Any other name is among the columns,
            // as the constructor allows COPY only then.
            for (int c = 0; c < m_columns.size() && r.compare(u"ID"_s, Qt::CaseInsensitive) != 0; ++c)
                if (m_columns.at(c).compare(r, Qt::CaseInsensitive) == 0)
                    at = c;
            from << at;
        }
        const int n = int(m_columns.size());
        for (int i = 0; i < m_waitingRows; ++i) {
            QVector<QVariant> row;
            // With 3 columns, the column at index 1 of row 2 is value 2 * 3 + 1 = 7. These are the
            // values as sent, not read back from the server.
            for (const int at : from)
                row << (at < 0 ? QVariant(ids[size_t(i)]) : m_waiting.at(qsizetype(i) * n + at));
            m_returned << row;
        }
    }
    return true;
}

}  // namespace kalmor
