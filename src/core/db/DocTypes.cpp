/*
 * Turns database rows into the program's plain structs and builds the Refusal values that carry
 * messages or a failure. Each row reader works from one record and fills its struct by column name
 * through the small helpers, and LoadHeader fetches a header by ID and hands it to the same
 * reader. The readers do not move the query, so the caller must have placed it on a row first.
 */
#include "core/db/DocTypes.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace kalmor {

QString NumText(double v) { return QtyText(v); }

// Row and field go with the single message, so a caller can point at the place it concerns.
Refusal Refusal::message(const QString &text, int row, const QString &field)
{
    Refusal r;
    r.messages << text;
    r.row = row;
    r.field = field;
    return r;
}

// Carries no message of its own; the failed flag alone tells it from a refusal with a text.
Refusal Refusal::failure()
{
    Refusal r;
    r.failed = true;
    return r;
}

// Sets asList even for a single line, which is what tells it apart from message(). Row and field
// keep their defaults.
Refusal Refusal::list(const QStringList &lines)
{
    Refusal r;
    r.messages = lines;
    r.asList = true;
    return r;
}

namespace {
// A record read from a query's row answers value(name). Not the query itself: a query makes the
// whole record of its columns again for every name it is asked (QSqlQuery::value(QString)), which
// for a line's thirty-odd columns cost more than reading the document.
template <class Row> qint64 id(const Row &q, const char *col) { return q.value(QLatin1String(col)).toLongLong(); }
template <class Row> double num(const Row &q, const char *col) { return Num(q.value(QLatin1String(col))); }
template <class Row> QString text(const Row &q, const char *col) { return q.value(QLatin1String(col)).toString(); }
template <class Row> QDate date(const Row &q, const char *col) { return q.value(QLatin1String(col)).toDate(); }
// Keeps a NULL apart from a stored 0, which the other helpers' plain return types cannot express.
// A column absent from the row also comes out as nullopt, since its value is an invalid, null
// QVariant.
template <class Row> std::optional<double> opt(const Row &q, const char *col)
{
    const QVariant v = q.value(QLatin1String(col));
    if (v.isNull())
        return std::nullopt;
    return Num(v);
}

// Columns are matched by name, so their order in the SELECT does not matter. One left out raises
// no error: an ID then reads as 0 and a text as empty, so the statement has to return every column
// named here.
template <class Row> DocHeader headerOf(const Row &q)
{
    DocHeader h;
    h.ID = id(q, "ID");
    h.GUID = text(q, "GUID");
    h.DJBH = text(q, "DJBH");
    h.ZDBH = text(q, "ZDBH");
    h.DJRQ = date(q, "DJRQ");
    h.DJLB = int(id(q, "DJLB"));
    h.DWID = id(q, "DWID");
    h.CKID = id(q, "CKID");
    h.CKID2 = id(q, "CKID2");
    h.BMID = id(q, "BMID");
    h.JBRID = id(q, "JBRID");
    h.SHID = id(q, "SHID");
    h.KMID = id(q, "KMID");
    h.BZ = text(q, "BZ");
    h.JE = num(q, "JE");
    h.YJSJE = num(q, "YJSJE");
    h.WJSJE = num(q, "WJSJE");
    h.BCJSJE = num(q, "BCJSJE");
    h.ZDRID = id(q, "ZDRID");
    h.ZDSJ = q.value(QStringLiteral("ZDSJ")).toDateTime();
    h.JHRQ = date(q, "JHRQ");
    h.JZRQ = date(q, "JZRQ");
    h.YDID = id(q, "YDID");
    h.SKLB = int(id(q, "SKLB"));
    // Stored as a number; any value but 0 counts as true.
    h.SH = id(q, "SH") != 0;
    h.DJLX = text(q, "DJLX");
    h.YY = text(q, "YY");
    h.YYJE = num(q, "YYJE");
    h.SHXH = id(q, "SHXH");
    h.BBH = id(q, "BBH");
    return h;
}

}  // namespace

DocHeader ReadHeaderRow(const QSqlQuery &q) { return headerOf(q.record()); }

DocHeader ReadHeaderRow(const QSqlRecord &r) { return headerOf(r); }

// Takes the record once for all the columns. SL, JE and ZK stay optional, so code using them must
// handle the empty case; the other amounts are plain numbers.
DocLine ReadLineRow(const QSqlQuery &query)
{
    const QSqlRecord q = query.record();
    DocLine l;
    l.ID = id(q, "ID");
    l.GUID = text(q, "GUID");
    l.ZDBH = text(q, "ZDBH");
    l.DJLB = int(id(q, "DJLB"));
    l.HPID = id(q, "HPID");
    l.CKID = id(q, "CKID");
    l.CKID2 = id(q, "CKID2");
    l.DWID = id(q, "DWID");
    l.SL = opt(q, "SL");
    l.DJ = num(q, "DJ");
    l.JE = opt(q, "JE");
    l.ZK = opt(q, "ZK");
    l.ZHDJ = num(q, "ZHDJ");
    l.ZHJE = num(q, "ZHJE");
    l.SHL = num(q, "SHL");
    l.HSDJ = num(q, "HSDJ");
    l.SHE = num(q, "SHE");
    l.JSHJ = num(q, "JSHJ");
    l.CBJE = num(q, "CBJE");
    l.FSL = num(q, "FSL");
    l.ZMSL = num(q, "ZMSL");
    l.FZMSL = num(q, "FZMSL");
    l.SHSL = num(q, "SHSL");
    l.THSL = num(q, "THSL");
    l.YDID = id(q, "YDID");
    l.KMID = id(q, "KMID");
    l.YJSJE = num(q, "YJSJE");
    l.WJSJE = num(q, "WJSJE");
    l.BCJSJE = num(q, "BCJSJE");
    l.YE = num(q, "YE");
    l.SKLB = int(id(q, "SKLB"));
    l.JHRQ = date(q, "JHRQ");
    l.JZRQ = date(q, "JZRQ");
    l.BZ = text(q, "BZ");
    return l;
}

// Reads just these five columns, so the row may hold more.
MoneyRow ReadMoneyRow(const QSqlQuery &query)
{
    const QSqlRecord q = query.record();
    MoneyRow m;
    m.ID = id(q, "ID");
    m.GUID = text(q, "GUID");
    m.KMID = id(q, "KMID");
    m.JE = num(q, "JE");
    m.BZ = text(q, "BZ");
    return m;
}


// An empty result has two causes, told apart only through ok: false when the statement did not
// run, true when it ran and no header has this ID. A caller that passes no ok cannot distinguish
// them.
std::optional<DocHeader> LoadHeader(qint64 id, bool *ok)
{
    bool opened = false;
    const QSqlRecord row = SqlRecord(QStringLiteral("SELECT * FROM DJ WHERE ID=?"), {id}, &opened);
    if (ok)
        *ok = opened;
    if (!opened || row.isEmpty())
        return std::nullopt;
    return ReadHeaderRow(row);
}

}  // namespace kalmor
