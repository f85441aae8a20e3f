#pragma once
// The statements of the report windows (document lists, line details, summaries and the other
// queries) are put together here from the pieces a report declares and the filters the user set.
// Text comes only from the report's own constants and column names; every value the user chose
// or typed is a bound parameter.
//
//   ReportStatement s;
//   s.from = "DJ D JOIN DJL DL ON DL.ZDBH=D.ZDBH LEFT JOIN HP H ON H.ID=DL.HPID";
//   s.where = "D.SH<>0 AND D.DJLB IN (2,3)";
//   s.orderBy = "D.ID, DL.ID";
//   QList<ReportCondition> f{DateRangeCondition("D.DJRQ", begin, end), IdCondition("D.DWID", 12),
//                            ContainsCondition("D.DJBH", "0012")};
//   BoundSql sql = BuildReportStatement(s, {"D.DJRQ AS DJRQ", "H.HPMC AS HPMC"}, f);
//
// A statement that is more than one select (a UNION, totals joined to their names afterwards)
// is written whole in `text`, with "{columns}" where the select list goes and "{filters}" where
// the filter conditions go (each condition starts with " AND ").
#include "core/masters/Pickers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kalmor {

struct ReportStatement {
    QString from;      // FROM clause without the word: tables and joins
    QString where;     // fixed condition without the word; "?" for the values in `params`
    Params params;     // values of the fixed condition, bound before those of the filters
    QString groupBy;   // without the words
    QString orderBy;   // without the words
    QString text;      // a whole statement with {columns} and {filters}; replaces the pieces above
    // Rows read in the order of their headers (D, ordered by D.ID): the condition on the header
    // row alone ("D.SH<>0 AND D.DJLB IN (?,?)"; "?" for `headerParams`). The filters on the
    // header's own columns (its date, partner, number ...) join it, and the headers are picked
    // through their indexes the way the engine reads them best (Dialect::headersInIdOrder): a day
    // then costs what the day holds, however long the book, and the whole history still comes
    // out in order without a sort. With a filter on the lines' goods (DL.HPID) the plan starts
    // from that goods item's lines instead, and the headers are tested as written. Goes after
    // `where`; not read with `text`.
    QString headers;
    Params headerParams;
};

// One filter condition: " AND (...)" and its bound values; `column` is the column it tests
// (empty for a condition of several), by which a condition on the header row is recognised.
struct ReportCondition {
    QString sql;
    Params params;
    QString column;
};

// " AND (column=?)".
ReportCondition IdCondition(const QString &column, qint64 id);
// " AND (COALESCE(column,0)=0)": the rows without one (no employee, no partner).
ReportCondition NoIdCondition(const QString &column);
// " AND (column>=? AND column<=?)": both days included.
ReportCondition DateRangeCondition(const QString &column, const QDate &begin, const QDate &end);
// " AND (column<=?)".
ReportCondition DateUpToCondition(const QString &column, const QDate &end);
// The text anywhere in the column, any letter case, %, _ and \ taken literally; nothing for a
// blank text (the text is trimmed).
ReportCondition ContainsCondition(const QString &column, const QString &text);
// " AND (column op ?)" for op one of ">", "<", "=" (anything else gives no condition).
ReportCondition CompareCondition(const QString &column, const QString &op, double value);

// The statement: the select list (expressions with their aliases), the fixed pieces and the
// filters, in that order.
BoundSql BuildReportStatement(const ReportStatement &s, const QStringList &selectList,
                              const QList<ReportCondition> &filters);

// --- expressions the reports share -------------------------------------------------------------

// A line value counted negative on documents of the return category, in windows that show a
// category and its returns together (receipts with purchase returns, sales with sales returns):
//   CASE WHEN D.DJLB=3 THEN -(DL.SL) ELSE DL.SL END
QString SignedBy(const QString &expr, int returnCategory, const QString &categoryColumn = QStringLiteral("D.DJLB"));
// Quotient of two expressions, NULL when the divisor is 0 or empty. The dividend is taken as a
// decimal first, so SQLite does not divide whole numbers as integers.
QString RatioOf(const QString &dividend, const QString &divisor);
// A ratio of sums over a group: RatioOf("SUM(a)", "SUM(b)").
QString RatioOfSums(const QString &dividend, const QString &divisor);

// --- drill-down --------------------------------------------------------------------------------

// The header a report row points at, read again when the user opens it.
struct DocRef {
    bool found = false;   // the header still exists
    bool failed = false;  // a statement failed (its message has been shown)
    int DJLB = 0;
    QString DJBH;
};
DocRef FindDocument(qint64 id);

}  // namespace kalmor
