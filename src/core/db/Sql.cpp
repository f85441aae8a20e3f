/*
 * Runs SQL for the rest of the program and turns the outcome into counts, single values or rows.
 * Most calls first offer a statement to RunKeptStatement, which reuses prepared statements, and
 * fall back to a fresh QSqlQuery when it declines. Writes may wait in a batch, and both paths send
 * that batch before their own statement, so the order of effects is kept. Failures go through
 * reportFailure to ReportFailedStatement, which picks the message and stores the text
 * LastStatementFault returns. Results live in SqlRows, which shares its values between copies
 * until one is changed.
 */
#include "core/db/Sql.h"
#include "core/db/RowCells.h"

#include "core/db/Database.h"
#include "core/db/MessageHook.h"
#include "core/db/PgKept.h"
#include "core/db/SqliteKept.h"
#include "core/db/StatementBatch.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QSqlError>
#include <QTime>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// A false answer can come before the statement reached the database, when the flush failed or a
// failure was injected; the query then holds no error of this statement. Values are bound in list
// order, so params must follow the order of the placeholders.
bool run(QSqlQuery &q, const QString &sql, const Params &params)
{
    // Writes waiting in a batch go first: what this statement reads or changes follows them.
    if (HasDeferredWrites() && !FlushDeferredWrites())
        return false;
    if (InjectedFailure(sql))
        return false;
    if (params.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : params)
        q.addBindValue(v);
    return q.exec();
}

// A statement whose values hold a NUL character: refused before it runs, and said.
bool nulRefused(const Params &params)
{
    if (!HoldsNul(params))
        return false;
    ShowCoreMessage(kNulInText);
    return true;
}

}  // namespace

bool HoldsNul(const Params &params)
{
    // Only values of type QString are searched; a QByteArray may hold zero bytes and passes.
    for (const QVariant &v : params)
        if (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->contains(QChar(u'\0')))
            return true;
    return false;
}

// In Qt 6 a QVariant holding a null QString is not itself null, so the contained value has to be
// asked by type. For QDateTime the test is validity: one with a date but no valid time counts as
// NULL here, though its isNull() would say false.
bool BindsAsNull(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime *>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime *>(v.constData())->isValid();
    default: return false;
    }
}

// On PostgreSQL over libpq (PgKept) and on SQLite through the library (SqliteKept) where it
// can, otherwise the kept query of Qt's driver (PreparedQuery).
bool RunKeptStatement(const QString &sql, const Params &params, qsizetype limit, KeptResult &r)
{
    // False means the statement was not taken and the caller must run it another way; it does not
    // mean failure. Once it was tried the answer is true, and r.ran says whether it worked.
    // Statements without parameters are not kept.
    if (params.isEmpty())
        return false;
    if (HasDeferredWrites()) {
        // Sent with the writes waiting before it, in the same trip.
        r = KeptResult();
        const BatchStatement self{sql, params, -1, limit};
        if (!FlushDeferredWrites(&self, &r))
            r.said = !r.ran;
        // True even when the flush failed, so the caller reads the failure from r instead of
        // running the statement a second time.
        return true;
    }
    if (RunKeptOnPg(sql, params, limit, r) || RunKeptOnSqlite(sql, params, limit, r))
        return true;
    QSqlQuery *q = PreparedQuery(sql);
    if (!q)
        return false;
    r = KeptResult();
    // Binding by position replaces the values left from the kept query's previous run.
    for (qsizetype i = 0; i < params.size(); ++i)
        q->bindValue(int(i), params.at(i));
    r.ran = !InjectedFailure(sql) && q->exec();
    if (r.ran) {
        r.affected = q->numRowsAffected();
        TakeRows(*q, r.rows, limit);
    } else {
        r.error = q->lastError();
    }
    // Finishing releases the result but leaves the statement prepared for its next use. Without
    // it, a read stopped by the limit would stay active on its unread rows.
    q->finish();
    return true;
}

namespace {

void reportFailure(const char *what, const QSqlError &error, const QString &message)
{
    // The log gets the failure in any case, also when no message follows.
    qWarning().noquote() << what << error.text();
    // After a write of a batch failed (said), whatever follows in the action fails for it.
    if (DeferredWriteFailed())
        return;
    ReportFailedStatement(error, message);
}

}  // namespace

namespace {

// Set by ReportFailedStatement and kept until the next reported failure or
// ForgetLastStatementFault. A later success does not clear it, so a caller that wants the fault of
// one action must forget the old one first.
QString g_lastFault;

}  // namespace

QString PermissionFault(const QSqlError &error, const QString &sql)
{
    // 42501 is PostgreSQL's code for insufficient privilege. Other errors give an empty text,
    // which tells ReportFailedStatement to show its ordinary message.
    if (error.nativeErrorCode() != u"42501"_s)
        return QString();
    const QString login = CurrentConnection().user;
    static const QRegularExpression object(u"(?:permission denied for|must be owner of) (table|sequence|schema|relation) \"?(\\w+)"_s);
    const QRegularExpressionMatch m = object.match(error.databaseText());
    // The pattern knows the server's English wording only. A server that answers in another
    // language, or names another kind of object, gets the general text with the first line of its
    // own message.
    if (!m.hasMatch())
        return u"数据库登录%1缺少所需的权限：%2"_s.arg(login, error.databaseText().section(u'\n', 0, 0).trimmed());
    const QString kind = m.captured(1), name = m.captured(2).toUpper();
    if (error.databaseText().contains(u"must be owner"_s))
        return u"数据库登录%1不是表%2的所有者，不能修改它的结构，请用拥有这些表的登录运行本程序。"_s.arg(login, name);
    if (kind == u"sequence"_s)
        return u"数据库登录%1没有序列%2的使用权限，请数据库管理员授予（GRANT USAGE, UPDATE ON SEQUENCE %2 TO %1）。"_s.arg(login, name);
    if (kind == u"schema"_s)
        return u"数据库登录%1没有模式%2的使用权限，请数据库管理员授予（GRANT USAGE ON SCHEMA %2 TO %1）。"_s.arg(login, name);
    // The right the statement needed on that table: its own verb where the table is the one it
    // writes, else reading it.
    static const QRegularExpression target(u"^\\s*(UPDATE|INSERT|DELETE)\\s+(?:INTO\\s+|FROM\\s+)?(\\w+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch t = target.match(sql);
    // If UPDATE DJ is refused on dj, the right named is UPDATE; if it is refused on hp, which the
    // same statement merely reads, the right named is SELECT.
    QString right = u"SELECT"_s;
    if (t.hasMatch() && t.captured(2).compare(name, Qt::CaseInsensitive) == 0)
        right = t.captured(1).toUpper();
    return u"数据库登录%1没有表%2的%3权限，请数据库管理员授予（GRANT %3 ON %2 TO %1）。"_s.arg(login, name, right);
}

QString LastStatementFault() { return g_lastFault; }

void ForgetLastStatementFault() { g_lastFault.clear(); }

void ReportFailedStatement(const QSqlError &error, const QString &message)
{
    // The fault is stored before the early returns below, so it can be read even when no message
    // is shown.
    g_lastFault = IsStorageError(error) ? kStorageFull : error.databaseText().section(u'\n', 0, 0).trimmed();
    if (NoteStatementError(error))
        return;
    // A full disk is said as such, once per action, not as the statement that met it.
    if (IsStorageError(error)) {
        if (CurrentStorageFailure() != StorageFailure::Shown)
            ShowCoreMessage(kStorageFailed);
        SetStorageFailure(StorageFailure::Shown);
        return;
    }
    // A right the login lacks is said as such, not as the statement that needed it.
    const qsizetype said = message.indexOf(u"出错"_s);  // "ExecSQL出错" + the statement
    // The SQL is what follows the two characters of the marker: in "ExecSQL出错UPDATE DJ" the marker
    // stands at 7 and the statement starts at 9. Messages built elsewhere must keep this form for
    // PermissionFault to see the verb; without the marker the whole message is taken as SQL.
    const QString sql = said >= 0 ? message.mid(said + 2) : message;
    if (const QString right = PermissionFault(error, sql); !right.isEmpty()) {
        g_lastFault = right;
        ShowCoreMessage(right);
        return;
    }
    ShowCoreMessage(message);
}

// Shows no message of its own, not even for a NUL; the caller has the false answer and the query's
// lastError().
bool ExecQuiet(QSqlQuery &query, const QString &sql, const Params &params)
{
    if (HoldsNul(params))
        return false;
    if (run(query, sql, params))
        return true;
    NoteStatementError(query.lastError());
    return false;
}

bool OpenQueryOn(QSqlDatabase db, QSqlQuery &query, const QString &sql, const Params &params)
{
    // The caller's query is replaced before the NUL check, so after a refusal it holds no rows of
    // an earlier statement. Scrolling has to be set before the statement runs.
    query = QSqlQuery(db);
    query.setForwardOnly(false);
    if (nulRefused(params))
        return false;
    if (run(query, sql, params))
        return true;
    reportFailure("OpenTable:", query.lastError(), u"OpenTable出错"_s + sql);
    query.finish();
    return false;
}

bool OpenSQL(QSqlQuery &query, const QString &sql, const Params &params) { return OpenQueryOn(Db(), query, sql, params); }

// Answers -1 for a failure, which has then been reported; 0 is a success that changed no row.
int ExecSQLCount(const QString &sql, const Params &params)
{
    if (nulRefused(params))
        return -1;
    KeptResult k;
    if (RunKeptStatement(sql, params, 0, k)) {
        if (!k.ran)
            reportFailure("ExecSQL:", k.error, u"ExecSQL出错"_s + sql);
        return k.ran ? k.affected : -1;
    }
    QSqlQuery q(Db());
    if (run(q, sql, params))
        return q.numRowsAffected();
    reportFailure("ExecSQL:", q.lastError(), u"ExecSQL出错"_s + sql);
    return -1;
}

// A write holding a NUL never waits in a batch: ExecSQLCount refuses it at once.
bool ExecSQLText(const QString &sql, const Params &params, std::source_location where)
{
    // True may mean that the write is only waiting: its failure then shows when the batch is
    // flushed, not here.
    return (!HoldsNul(params) && DeferWrite(sql, params, -1, where)) || ExecSQLCount(sql, params) >= 0;
}

bool ExecSQLExpecting(const QString &sql, const Params &params, int rows, std::source_location where)
{
    // A waiting write takes the expected count with it into the batch. One run at once is compared
    // here, and a wrong count gives false without a message.
    return (!HoldsNul(params) && DeferWrite(sql, params, rows, where)) || ExecSQLCount(sql, params) == rows;
}

int GetSQLRecordCount(const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (!OpenSQL(q, sql, params))
        return -1;
    // Rows are counted by stepping through them, since SQLite's driver does not report a result's
    // size. Prefer SELECT COUNT(*) for large results.
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

QVariant SqlScalar(const QString &sql, const Params &params, bool *ok)
{
    if (nulRefused(params)) {
        if (ok)
            *ok = false;
        return QVariant();
    }
    KeptResult k;
    if (RunKeptStatement(sql, params, 1, k)) {
        if (!k.ran)
            ReportReadFailure(k.error, sql);
        if (ok)
            *ok = k.ran;
        // No row, and a failed statement without rows, both give an invalid value; only ok tells
        // them apart.
        return k.rows.isEmpty() ? QVariant() : k.rows.first().value(0);
    }
    QSqlQuery q;
    const bool opened = OpenSQL(q, sql, params);
    if (ok)
        *ok = opened;
    if (opened && q.next())
        return q.value(0);
    return QVariant();
}

const QVariant &SqlRows::Row::value(int column) const
{
    static const QVariant none;
    // Values lie row after row in one list: with three columns, a row whose m_first is 6 has
    // column 1 at 7. The function returns a reference, so a column out of range needs the static
    // empty value to refer to.
    return column >= 0 && column < m_rows->m_columns ? m_rows->m_values->at(m_first + column) : none;
}

QSqlRecord SqlRows::Row::record() const
{
    QSqlRecord r = m_rows->m_shape;
    for (int i = 0; i < m_rows->m_columns; ++i)
        r.setValue(i, value(i));
    return r;
}

// The empty record for a row out of range is what SqlRecord hands back when nothing matched.
QSqlRecord SqlRows::value(qsizetype row) const { return row >= 0 && row < size() ? at(row).record() : QSqlRecord(); }

QList<QSqlRecord> SqlRows::records() const
{
    QList<QSqlRecord> out;
    out.reserve(size());
    for (qsizetype i = 0, n = size(); i < n; ++i)
        out << at(i).record();
    return out;
}

SqlRows SqlRows::pick(std::vector<qsizetype> rows) const
{
    SqlRows out(m_shape);
    out.m_values = m_values;
    // The values are shared and only row numbers are stored. Picking from a pick translates the
    // numbers back to the full list: after {4,7,9}, picking {2,0} stores {9,4}. The numbers given
    // must lie within size(), as they are not checked.
    if (m_pick)
        for (qsizetype &r : rows)
            r = (*m_pick)[size_t(r)];
    out.m_pick = std::make_shared<const std::vector<qsizetype>>(std::move(rows));
    return out;
}

void SqlRows::reserve(qsizetype rows)
{
    own();
    m_values->reserve(rows * m_columns);
}

// Must run before the values are changed, or the change would show in other SqlRows sharing them.
// The copy reads through the old pick, so m_values and m_pick are replaced only after the loop,
// and together: the new list is already in picked order.
void SqlRows::own()
{
    if (m_values && m_values.use_count() == 1 && !m_pick)
        return;
    auto values = std::make_shared<QList<QVariant>>();
    const qsizetype n = size();
    values->reserve(n * m_columns);
    for (qsizetype i = 0; i < n; ++i)
        for (int c = 0; c < m_columns; ++c)
            values->push_back(at(i).value(c));
    m_values = std::move(values);
    m_pick.reset();
}

// The driver builds a row's fields (names, types) anew on every QSqlQuery::record(): taken once,
// and each row's values on their own.
void TakeRows(QSqlQuery &q, SqlRows &rows, qsizetype limit)
{
    // The limit is tested before next(), so no row beyond it is fetched. The columns are taken
    // from the first row; a result without rows leaves an empty SqlRows with no column names.
    for (qsizetype taken = 0; (limit == 0 || taken < limit) && q.next(); ++taken) {
        if (rows.columns() == 0)
            rows = SqlRows(q.record());
        for (int i = 0, n = rows.columns(); i < n; ++i)
            rows.append(q.value(i));
    }
}

namespace {

// The rows of a SELECT, at most `limit` of them (0: all), read whole and the statement finished.
SqlRows readRows(const QString &sql, const Params &params, bool *ok, qsizetype limit)
{
    SqlRows rows;
    bool ran = false;
    KeptResult k;
    if (nulRefused(params)) {
        // not run
    } else if (RunKeptStatement(sql, params, limit, k)) {
        ran = k.ran;
        rows = std::move(k.rows);
        if (!ran)
            ReportReadFailure(k.error, sql);
    } else {
        QSqlQuery q;
        ran = OpenSQL(q, sql, params);
        if (ran)
            TakeRows(q, rows, limit);
    }
    // Callers that pass no ok cannot tell a failed read from an empty result.
    if (ok)
        *ok = ran;
    return rows;
}

}  // namespace

QList<QSqlRecord> SqlRecords(const QString &sql, const Params &params, bool *ok) { return readRows(sql, params, ok, 0).records(); }

SqlRows SqlRowsOf(const QString &sql, const Params &params, bool *ok) { return readRows(sql, params, ok, 0); }

void ReportReadFailure(const QSqlError &error, const QString &sql) { reportFailure("OpenTable:", error, u"OpenTable出错"_s + sql); }

QSqlRecord SqlRecord(const QString &sql, const Params &params, bool *ok)
{
    // One row is all the callers read: the statement finishes there.
    return readRows(sql, params, ok, 1).value(0);
}

qint64 InsertReturningId(const QString &sql, const Params &params)
{
    if (nulRefused(params))
        return -1;
    KeptResult k;
    if (RunKeptStatement(sql, params, 1, k)) {
        // The statement must return the new ID as its first column, for instance through
        // RETURNING. An insert that ran but gave no row counts as failed and is reported too.
        const qint64 id = k.ran && !k.rows.isEmpty() ? k.rows.first().value(0).toLongLong() : -1;
        if (id < 0)
            reportFailure("ExecSQL:", k.error, u"ExecSQL出错"_s + sql);
        return id;
    }
    QSqlQuery q(Db());
    if (run(q, sql, params) && q.next())
        return q.value(0).toLongLong();
    reportFailure("ExecSQL:", q.lastError(), u"ExecSQL出错"_s + sql);
    return -1;
}

}  // namespace kalmor
