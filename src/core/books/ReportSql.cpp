#include "core/books/ReportSql.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

ReportCondition IdCondition(const QString &column, qint64 id) { return {u" AND (%1=?)"_s.arg(column), {id}, column}; }

ReportCondition NoIdCondition(const QString &column)
{
    return {u" AND (COALESCE(%1,0)=0)"_s.arg(column), {}, column};
}

ReportCondition DateRangeCondition(const QString &column, const QDate &begin, const QDate &end)
{
    return {u" AND (%1>=? AND %1<=?)"_s.arg(column), {begin, end}, column};
}

ReportCondition DateUpToCondition(const QString &column, const QDate &end)
{
    return {u" AND (%1<=?)"_s.arg(column), {end}, column};
}

ReportCondition ContainsCondition(const QString &column, const QString &text)
{
    BoundSql s;
    AppendLikeCondition(s, column, text);
    return {s.sql, s.params, column};
}

ReportCondition CompareCondition(const QString &column, const QString &op, double value)
{
    if (op != u">"_s && op != u"<"_s && op != u"="_s)
        return {};
    return {u" AND (%1%2?)"_s.arg(column, op), {value}, column};
}

namespace {

// A condition on the header row itself (alias D), which may go where the headers are picked.
bool onHeader(const ReportCondition &c) { return c.column.startsWith(u"D."_s); }

// A condition on the lines' goods: the lines' index by goods finds a goods item's few hundred
// lines among a million at once, and the plan is best started from them, the headers then
// tested one by one. Picked first, the headers would bring every line of the range to be
// tested (a ledger of one goods over the whole history read the book: 0.5 s instead of 2 ms).
bool seeksLines(const ReportCondition &c) { return c.column == u"DL.HPID"_s; }

}  // namespace

BoundSql BuildReportStatement(const ReportStatement &s, const QStringList &selectList,
                              const QList<ReportCondition> &filters)
{
    const bool headed = !s.headers.isEmpty() && s.text.isEmpty();
    const bool picked = headed && std::none_of(filters.begin(), filters.end(), seeksLines);
    QString headers = s.headers;
    Params headerParams = s.headerParams;
    QString conditions;
    Params conditionParams;
    for (const ReportCondition &c : filters) {
        if (picked && onHeader(c)) {
            headers += c.sql;
            headerParams += c.params;
        } else {
            conditions += c.sql;
            conditionParams += c.params;
        }
    }
    QString where = s.where;
    BoundSql out;
    out.params = s.params;
    if (headed) {
        where += (where.isEmpty() ? QString() : u" AND "_s)
                 + (picked ? Dialect::headersInIdOrder(headers) : u"("_s + headers + u")"_s);
        out.params += headerParams;
    }
    out.params += conditionParams;
    const QString columns = selectList.join(u", "_s);
    if (!s.text.isEmpty()) {
        out.sql = s.text;
        out.sql.replace(u"{columns}"_s, columns);
        out.sql.replace(u"{filters}"_s, conditions);
        return out;
    }
    out.sql = u"SELECT "_s + columns + u" FROM "_s + s.from + u" WHERE "_s + (where.isEmpty() ? u"1=1"_s : where)
        + conditions;
    if (!s.groupBy.isEmpty())
        out.sql += u" GROUP BY "_s + s.groupBy;
    if (!s.orderBy.isEmpty())
        out.sql += u" ORDER BY "_s + s.orderBy;
    return out;
}

QString SignedBy(const QString &expr, int returnCategory, const QString &categoryColumn)
{
    return u"CASE WHEN %1=%2 THEN -(%3) ELSE %3 END"_s.arg(categoryColumn).arg(returnCategory).arg(expr);
}

QString RatioOf(const QString &dividend, const QString &divisor)
{
    return u"CASE WHEN COALESCE(%2,0)=0 THEN NULL ELSE 1.0*(%1)/(%2) END"_s.arg(dividend, divisor);
}

QString RatioOfSums(const QString &dividend, const QString &divisor)
{
    return RatioOf(u"SUM(%1)"_s.arg(dividend), u"SUM(%1)"_s.arg(divisor));
}

DocRef FindDocument(qint64 id)
{
    DocRef r;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT DJLB, DJBH FROM DJ WHERE ID=?"_s, {id})) {
        r.failed = true;
        return r;
    }
    if (q.next()) {
        r.found = true;
        r.DJLB = q.value(0).toInt();
        r.DJBH = q.value(1).toString();
    }
    return r;
}

}  // namespace kalmor
