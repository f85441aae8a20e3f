#include "core/books/StockPosting.h"

#include "core/books/BookPosting.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace kalmor {

using books::PostedLine;

struct WrittenLines {
    qint64 docId = 0;
    QList<SqlRows> rows;  // the inserts' answers, each in ID order
    std::optional<QList<PostedLine>> lines;  // in place of rows: the lines as their insert stores them
    bool taken = false;             // the posting has read them: they change from here on
    std::optional<QHash<qint64, double>> costs;  // each line's CBJE as applying left it
};

namespace {

// The lines the running action has just written, as stored (WrittenLinesScope).
WrittenLines *g_written = nullptr;

// A document reversed that comes back at its place (KeepPlaceScope): its lines as they stood,
// already taken out of the stock rows, costed again once it is applied.
struct Reversed {
    qint64 docId = 0;
    QList<PostedLine> lines;
    bool pending = false;
};
Reversed *g_keep = nullptr;

// Documents estimated rather than posted count as posted after everything there is.
// Within INTEGER on both engines: it is compared with the stored places in SQL.
constexpr qint64 kAfterAll = std::numeric_limits<qint32>::max();

// The stored goods lines of a document in storage order, and its header; false when reading
// failed (a document that is gone has no lines).
bool readLines(qint64 docId, std::optional<DocHeader> &h, QList<PostedLine> &lines)
{
    bool ok = false;
    h = LoadHeader(docId, &ok);
    if (!ok || !h)
        return ok;
    if (g_written && g_written->docId == docId && !g_written->taken) {
        // Once: the posting is about to change the lines (their costs).
        if (g_written->lines)
            lines = *std::exchange(g_written->lines, std::nullopt);
        for (const SqlRows &rows : std::exchange(g_written->rows, {})) {
            for (const SqlRows::Row r : rows) {
                const PostedLine l = books::ReadPostedLine(r);
                if (l.hpid != 0)
                    lines << l;
            }
        }
        g_written->taken = true;
        return true;
    }
    return books::ReadDocumentLines(h->ZDBH, lines);
}

bool applyStock(qint64 docId)
{
    std::optional<DocHeader> h;
    QList<PostedLine> lines;
    if (!readLines(docId, h, lines))
        return false;
    if (!h)
        return true;
    books::Posting p;
    p.zdbh = h->ZDBH;
    p.place = h->SHXH > 0 ? h->SHXH : kAfterAll;
    p.added = lines;
    if (g_keep && g_keep->docId == docId && g_keep->pending) {
        p.removed = g_keep->lines;
        g_keep->pending = false;
    }
    QHash<qint64, double> costs;
    if (!books::Post(p, &costs))
        return false;
    if (g_written && g_written->docId == docId && g_written->taken)
        g_written->costs = costs;
    return true;
}

// Takes back what the document moved; the lines after it are costed again without it, or, while
// it comes back at its place, once it is applied again.
bool reverseStock(qint64 docId)
{
    std::optional<DocHeader> h;
    QList<PostedLine> lines;
    if (!readLines(docId, h, lines))
        return false;
    if (!h)
        return true;
    if (lines.isEmpty())
        return true;
    if (!books::TakeOut(lines))
        return false;
    // The lines still carry the place the document leaves (the header may have given it up).
    const qint64 place = lines.first().book.place > 0 ? lines.first().book.place : h->SHXH;
    if (g_keep && g_keep->docId == docId) {
        g_keep->lines = lines;
        g_keep->pending = true;
        return true;
    }
    books::Posting p;
    p.zdbh = h->ZDBH;
    p.place = place;
    p.removed = lines;
    return books::Post(p);
}

}  // namespace

QString StockLineColumnsSql(const QString &line) { return books::LineColumnsSql(line); }

WrittenLinesScope::WrittenLinesScope(qint64 docId, const QList<SqlRows> &rows)
{
    if (docId == 0)
        return;
    m_previous = g_written;
    g_written = new WrittenLines{docId, rows, std::nullopt, false, std::nullopt};
    m_active = true;
}

WrittenLinesScope::WrittenLinesScope(qint64 docId, const QList<books::PostedLine> &lines)
{
    if (docId == 0)
        return;
    m_previous = g_written;
    g_written = new WrittenLines{docId, {}, lines, false, std::nullopt};
    m_active = true;
}

std::optional<QHash<qint64, double>> WrittenLinesScope::appliedCosts() const
{
    return m_active ? g_written->costs : std::nullopt;
}

WrittenLinesScope::~WrittenLinesScope()
{
    if (!m_active)
        return;
    delete g_written;
    g_written = m_previous;
}

KeepPlaceScope::KeepPlaceScope(qint64 docId) : m_previous(g_keep)
{
    g_keep = new Reversed{docId, {}, false};
}

KeepPlaceScope::~KeepPlaceScope()
{
    delete g_keep;
    g_keep = static_cast<Reversed *>(m_previous);
}

bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty)
{
    const double q = Round4(qty), v = Round4(value), f = Round4(secondaryQty);
    if (direction == 1) {
        return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL) VALUES (?,?,?,?,?) ON CONFLICT (CKID,HPID) DO UPDATE SET "
                           "SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), "
                           "FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4)"_s,
                           {ckid, hpid, q, v, f});
    }
    return ExecSQLText(u"UPDATE KC SET SL=ROUND(COALESCE(SL,0)-?,4), JE=ROUND(COALESCE(JE,0)-?,4), "
                       "FSL=ROUND(COALESCE(FSL,0)-?,4) WHERE CKID=? AND HPID=?"_s,
                       {q, v, f, ckid, hpid});
}

bool PostStock(qint64 docId, int direction)
{
    return direction == 1 ? applyStock(docId) : reverseStock(docId);
}

bool EstimateLineCosts(qint64 docId)
{
    std::optional<DocHeader> h;
    QList<PostedLine> lines;
    if (!readLines(docId, h, lines))
        return false;
    if (!h)
        return true;
    books::Posting p;
    p.zdbh = h->ZDBH;
    p.place = kAfterAll;
    p.added = lines;
    p.estimate = true;
    return books::Post(p);
}

double BaseQty(const DocLine &line) { return line.sl() * GetUnitRatio(line.HPID, line.DWID); }

double GetLatestInCost(qint64 hpid, qint64 ckid)
{
    const QSqlRecord row = SqlRecord(
        u"SELECT L.CBJE, L.SL * COALESCE(%1,1) FROM KC JOIN DJL L ON L.ID=KC.ZJLID WHERE KC.HPID=? "
        "ORDER BY CASE WHEN KC.CKID=? THEN 0 ELSE 1 END, L.SHXH DESC, KC.ZJLID DESC LIMIT 1"_s.arg(UnitRatioSql(u"L"_s)),
        {hpid, ckid});
    if (row.isEmpty())
        return 0;
    const double base = Num(row.value(1));
    return base > 0 ? Num(row.value(0)) / base : 0;
}

double GetSaleLineUnitCost(qint64 saleLineId, bool *found)
{
    QSqlQuery q;
    const bool read = OpenSQL(q, u"SELECT L.CBJE, L.SL * COALESCE(%1,1) FROM DJL L WHERE L.ID=? AND L.DJLB=? AND L.SHXH IS NOT NULL"_s.arg(UnitRatioSql(u"L"_s)),
                              {saleLineId, DJLB::Sale})
        && q.next();
    const double base = read ? Num(q.value(1)) : 0;
    if (found)
        *found = base > 0;
    return base > 0 ? Num(q.value(0)) / base : 0;
}

double GetLineCost(const DocLine &line)
{
    if (line.HPID == 0 || line.CKID == 0)
        return 0;
    PostedLine l;
    l.hpid = line.HPID;
    l.book.id = -1;  // not stored
    l.book.djlb = line.DJLB;
    l.book.ckid = line.CKID;
    l.book.ckid2 = line.CKID2;
    l.book.ydid = line.YDID;
    l.book.sl = line.sl();
    l.book.base = BaseQty(line);
    l.book.cost = line.CBJE;
    books::Posting p;
    p.place = kAfterAll;
    p.added = {l};
    p.estimate = true;
    p.dryRun = true;
    QHash<qint64, double> costs;
    if (!books::Post(p, &costs))
        return 0;
    return costs.value(-1);
}

bool SetLinePriceToAvgCost(DocLine &line)
{
    const double price = GetUnitAvgCost(line.HPID, line.CKID, line.DWID);
    if (price == 0)
        return false;
    line.DJ = price;
    return true;
}

}  // namespace kalmor
