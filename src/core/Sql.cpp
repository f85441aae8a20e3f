/*
 * Runs SQL with positional parameters through one private function, which the public ones wrap
 * with their own way of reporting. Except in ExecQuiet, a failed statement is logged and shown to
 * the user with its SQL. The caller then sees false, -1 or an invalid value.
 */
#include "core/Sql.h"

#include "core/Database.h"
#include "core/MessageHook.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

bool run(QSqlQuery &q, const QString &sql, const Params &params)
{
    if (InjectedFailure(sql))
        return false;
    if (params.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    // Values bind by position, so their order must match the question marks in the text.
    for (const QVariant &v : params)
        q.addBindValue(v);
    return q.exec();
}

}  // namespace

bool ExecQuiet(QSqlQuery &query, const QString &sql, const Params &params) { return run(query, sql, params); }

bool OpenQueryOn(QSqlDatabase db, QSqlQuery &query, const QString &sql, const Params &params)
{
    // Assigning a new query drops whatever result the caller's object still held.
    query = QSqlQuery(db);
    query.setForwardOnly(false);
    if (run(query, sql, params))
        return true;
    qWarning().noquote() << "OpenTable:" << query.lastError().text();
    ShowCoreMessage(u"OpenTable出错"_s + sql);
    query.finish();
    return false;
}

bool OpenSQL(QSqlQuery &query, const QString &sql, const Params &params) { return OpenQueryOn(Db(), query, sql, params); }

int ExecSQLCount(const QString &sql, const Params &params)
{
    QSqlQuery q(Db());
    if (run(q, sql, params))
        return q.numRowsAffected();
    qWarning().noquote() << "ExecSQL:" << q.lastError().text();
    ShowCoreMessage(u"ExecSQL出错"_s + sql);
    return -1;
}

// A statement that changes no row gives 0 and still counts as success.
bool ExecSQLText(const QString &sql, const Params &params) { return ExecSQLCount(sql, params) >= 0; }

int GetSQLRecordCount(const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (!OpenSQL(q, sql, params))
        return -1;
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

QVariant SqlScalar(const QString &sql, const Params &params, bool *ok)
{
    QSqlQuery q;
    const bool opened = OpenSQL(q, sql, params);
    if (ok)
        *ok = opened;
    // No row, a stored NULL and a failure all look alike to the caller; only ok tells the failure
    // apart.
    if (opened && q.next())
        return q.value(0);
    return QVariant();
}

qint64 InsertReturningId(const QString &sql, const Params &params)
{
    QSqlQuery q(Db());
    // The statement must hand back the new ID as its first column; one that runs but returns no
    // row takes the failure path too.
    if (run(q, sql, params) && q.next())
        return q.value(0).toLongLong();
    qWarning().noquote() << "ExecSQL:" << q.lastError().text();
    ShowCoreMessage(u"ExecSQL出错"_s + sql);
    return -1;
}

}  // namespace kalmor
