/*
 * Builds the queries that offer open source lines and turns the chosen ones into lines of the host
 * document. The same open-quantity expression drives the document list, the line list and the
 * final take, so a line is offered and taken by one measure. Its bound values travel with it and
 * must be added once for each place the expression stands in a statement, in the order of the
 * placeholders.
 */
#include "core/books/SourceLines.h"

#include "core/db/Sql.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The counter becomes part of the SQL text as a column name, so it is narrowed to two fixed names;
// anything but THSL reads SHSL.
QString counterOf(const SourceRule &rule) { return rule.lines.counter == u"THSL"_s ? u"THSL"_s : u"SHSL"_s; }

// The expression's values once per use of it in a statement.
void appendOpen(Params &params, const OpenQty &open) { params += open.params; }

}  // namespace

OpenQty OpenQtyFor(const SourceRule &rule, qint64 hostId)
{
    OpenQty open;
    // Ordered 10 and received 6 leaves 4 open; when 2 of those 6 came from the audited host being
    // edited, the host sees 6 open.
    const QString base = u"COALESCE(DL.SL,0)-COALESCE(DL.%1,0)"_s.arg(counterOf(rule));
    open.expr = u"ROUND(%1,2)"_s.arg(base);
    if (hostId == 0)
        return open;
    // The counter holds the host's own quantity only while the host is stored audited.
    bool ok = false;
    const QVariant zdbh = SqlScalar(u"SELECT ZDBH FROM DJ WHERE ID=? AND SH<>0"_s, {hostId}, &ok);
    open.ok = ok;
    // A host that is not audited has no key here and adds nothing back, but the result is still
    // ok.
    if (!ok || zdbh.isNull())
        return open;
    open.expr = u"ROUND(%1+COALESCE((SELECT SUM(O.SL) FROM DJL O WHERE O.YDID=DL.ID AND O.ZDBH=?),0),2)"_s.arg(base);
    open.params = {zdbh.toString()};
    return open;
}

BoundSql SourceDocumentsSQL(const SourceRule &rule, const OpenQty &open, const QList<ReportCondition> &filters)
{
    BoundSql s;
    s.sql = u"SELECT D.ID AS ID, 0 AS XZ, D.DJBH AS DJBH, D.DJRQ AS DJRQ, W.DWMC AS DWMC, D.JE AS JE, "
            "Z.ZYXM AS JBR, D.BZ AS BZ, D.DWID AS DWID, D.ZDBH AS ZDBH "
            "FROM DJ D LEFT JOIN WLDW W ON W.ID=D.DWID LEFT JOIN ZY Z ON Z.ID=D.JBRID "
            "WHERE D.DJLB=? AND D.SH<>0 AND EXISTS (SELECT 1 FROM DJL DL WHERE DL.ZDBH=D.ZDBH AND %1>0)"_s.arg(open.expr);
    // Placeholders are filled by position: the category, then the open quantity's values, then
    // those of the filters.
    s.params = {rule.sourceDjlb};
    appendOpen(s.params, open);
    // Each filter's text lands directly behind the WHERE clause, so it has to bring its own AND.
    for (const ReportCondition &c : filters) {
        s.sql += c.sql;
        s.params += c.params;
    }
    s.sql += u" ORDER BY D.ID"_s;
    return s;
}

BoundSql SourceLinesSQL(const SourceRule &rule, const OpenQty &open, const QString &zdbh)
{
    BoundSql s;
    s.sql = u"SELECT DL.ID AS ID, 0 AS XZ, H.HPBH AS HPBH, H.HPMC AS HPMC, DL.SL AS SL, DL.%1 AS ZXSL, %2 AS KSL, "
            "DL.DJ AS DJ, DL.JE AS JE, DL.BZ AS BZ FROM DJL DL LEFT JOIN HP H ON H.ID=DL.HPID "
            "WHERE DL.ZDBH=? AND %2>0 ORDER BY DL.ID"_s.arg(counterOf(rule), open.expr);
    // The expression stands both in the select list and in the condition, so its values go in
    // before and after the document key.
    appendOpen(s.params, open);
    s.params << zdbh;
    appendOpen(s.params, open);
    return s;
}

SourceLines TakeSourceLines(const SourceRule &rule, qint64 hostId, const QList<qint64> &lineIds)
{
    SourceLines out;
    const OpenQty open = OpenQtyFor(rule, hostId);
    if (!open.ok) {
        out.refusal = Refusal::failure();
        return out;
    }
    // The header row of the line's document: its money rows share the ZDBH, not the category.
    // "+0" keeps SQLite from reading every header of the category by its index, rather than the
    // few lines by their IDs and their headers by ZDBH.
    BoundSql s;
    s.sql = u"SELECT DL.*, %1 AS KSL, D.DJBH AS SDJBH, D.DWID AS SDWID FROM DJL DL JOIN DJ D ON D.ZDBH=DL.ZDBH "
            "WHERE D.DJLB+0=? AND D.SH<>0 AND %1>0"_s.arg(open.expr);
    appendOpen(s.params, open);
    s.params << rule.sourceDjlb;
    appendOpen(s.params, open);
    AppendInCondition(s, u"DL.ID"_s, lineIds);
    s.sql += u" ORDER BY D.ID, DL.ID"_s;
    QSqlQuery q;
    if (!OpenSQL(q, s.sql, s.params)) {
        out.refusal = Refusal::failure();
        return out;
    }
    QSet<qint64> partners;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        out.lines << LineFromSource(ReadLineValues(rec), rec.value(u"ID"_s).toLongLong(), rec.value(u"KSL"_s).toDouble(),
                                    rule.lines, rec.value(u"SDJBH"_s).toString());
        // Holds the partner of the last line read, which speaks for all lines only when the
        // partner check below passes. With two partners the lines stay filled beside the refusal,
        // so a caller has to look at the refusal first.
        out.DWID = rec.value(u"SDWID"_s).toLongLong();
        partners.insert(out.DWID);
    }
    if (out.lines.isEmpty())
        out.refusal = Refusal::message(u"至少选择一条有效数据。"_s);
    else if (partners.size() > 1)
        out.refusal = Refusal::message(u"请选择与同一单位关联的单据。"_s);
    return out;
}

}  // namespace kalmor
