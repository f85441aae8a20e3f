/*
 * Turns documents into postings for books::Post and answers questions about unit costs. Applying
 * passes a document's lines as added, reversing passes them as removed, and both share the reads,
 * locks and late writes of one StockRun. When a document keeps its place, reversing parks its
 * lines in the run and the next apply hands them over beside the new ones, so a single Post covers
 * both. Estimates go through the same Post, placed after everything stored.
 */
#include "core/books/StockPosting.h"

#include "core/books/BookPosting.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace kalmor {

using books::PostedLine;

namespace {

// Documents estimated rather than posted count as posted after everything there is.
// Within INTEGER on both engines: it is compared with the stored places in SQL.
constexpr qint64 kAfterAll = std::numeric_limits<qint32>::max();

// The stored goods lines of a document in storage order, as the action wrote them when it has
// them at hand; false when reading failed.
bool readLines(const DocHeader &h, QList<PostedLine> &lines, StockRun *run)
{
    // Without a run, as for an estimate, or with nothing waiting under this ID, the lines are read
    // from the database.
    if (run && run->takeWritten(h.ID, lines))
        return true;
    return books::ReadDocumentLines(h.ZDBH, lines);
}

bool applyStock(const DocHeader &h, StockRun &run)
{
    QList<PostedLine> lines;
    if (!readLines(h, lines, &run))
        return false;
    books::Posting p;
    p.zdbh = h.ZDBH;
    // A header with no positive SHXH has no place yet, so its lines are costed behind every stored
    // one.
    p.place = h.SHXH > 0 ? h.SHXH : kAfterAll;
    p.added = lines;
    // These old lines were already taken out of the stock rows by reverseStock. Passing them with
    // the new ones lets the lines after this place be costed once for both changes.
    if (std::optional<QList<PostedLine>> reversed = run.takeReversed(h.ID))
        p.removed = std::move(*reversed);
    QHash<qint64, double> costs;
    if (!books::Post(p, &costs, &run.reads, run.held(), &run.last))
        return false;
    run.applied(h.ID, costs);
    return true;
}

// Takes back what the document moved; the lines after it are costed again without it, or, while
// it comes back at its place, once it is applied again.
bool reverseStock(const DocHeader &h, StockRun &run)
{
    QList<PostedLine> lines;
    if (!readLines(h, lines, &run))
        return false;
    // Without goods lines there is nothing to take out, and lines.first() below needs at least
    // one. Nothing is parked in the run either, so a later apply finds no reversed lines.
    if (lines.isEmpty())
        return true;
    if (!books::TakeOut(lines))
        return false;
    // The lines still carry the place the document leaves (the header may have given it up).
    const qint64 place = lines.first().book.place > 0 ? lines.first().book.place : h.SHXH;
    // The stock rows are already reduced at this point. Returning here puts off only the costing
    // of later lines, which applyStock must then do within the same action.
    if (run.keepReversed(h.ID, lines))
        return true;
    books::Posting p;
    p.zdbh = h.ZDBH;
    p.place = place;
    p.removed = lines;
    return books::Post(p, nullptr, &run.reads, run.held(), &run.last);
}

}  // namespace

QString StockLineColumnsSql(const QString &line) { return books::LineColumnsSql(line); }

void StockRun::linesWritten(qint64 docId, const QList<SqlRows> &rows)
{
    if (docId != 0)
        m_written = Written{docId, rows, std::nullopt, false, std::nullopt};
}

void StockRun::linesWritten(qint64 docId, const QList<books::PostedLine> &lines)
{
    if (docId != 0)
        m_written = Written{docId, {}, lines, false, std::nullopt};
}

bool StockRun::takeWritten(qint64 docId, QList<PostedLine> &lines)
{
    // ID 0 marks an empty slot and is tested by itself, since a docId of 0 would otherwise match
    // it.
    if (m_written.docId == 0 || m_written.docId != docId || m_written.taken)
        return false;
    if (m_written.lines)
        lines = *std::exchange(m_written.lines, std::nullopt);
    // The exchange empties the member while the loop reads the rows, so they are not held twice.
    for (const SqlRows &rows : std::exchange(m_written.rows, {})) {
        for (const SqlRows::Row r : rows) {
            // Rows without goods are dropped because they post nothing. A document made only of
            // such rows still returns true with an empty list, which keeps the caller from reading
            // it again.
            const PostedLine l = books::ReadPostedLine(r);
            if (l.hpid != 0)
                lines << l;
        }
    }
    m_written.taken = true;
    return true;
}

void StockRun::applied(qint64 docId, const QHash<qint64, double> &costs)
{
    // Costs are kept only for lines this run supplied. After a read from the database,
    // appliedCosts stays empty.
    if (m_written.docId != 0 && m_written.docId == docId && m_written.taken)
        m_written.costs = costs;
}

bool StockRun::keepReversed(qint64 docId, const QList<PostedLine> &lines)
{
    if (m_kept.docId == 0 || m_kept.docId != docId)
        return false;
    m_kept.lines = lines;
    m_kept.pending = true;
    return true;
}

std::optional<QList<PostedLine>> StockRun::takeReversed(qint64 docId)
{
    // keepPlace alone does not set pending, so applying without a reversal before it yields none
    // rather than an empty list. Clearing the flag stops a second apply from removing the same
    // lines again.
    if (m_kept.docId == 0 || m_kept.docId != docId || !m_kept.pending)
        return std::nullopt;
    m_kept.pending = false;
    return m_kept.lines;
}

bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty)
{
    // Amounts are rounded to 4 decimals before binding and the sums again in SQL, so fractions do
    // not build up over many postings. A row of SL 10, JE 50 given 2.5 and 12.5 becomes 12.5 and
    // 62.5.
    const double q = Round4(qty), v = Round4(value), f = Round4(secondaryQty);
    if (direction == 1) {
        return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL) VALUES (?,?,?,?,?) ON CONFLICT (CKID,HPID) DO UPDATE SET "
                           "SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), "
                           "FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4)"_s,
                           {ckid, hpid, q, v, f});
    }
    // The keys are bound last here, unlike in the insert. A row that does not exist stays missing.
    return ExecSQLText(u"UPDATE KC SET SL=ROUND(COALESCE(SL,0)-?,4), JE=ROUND(COALESCE(JE,0)-?,4), "
                       "FSL=ROUND(COALESCE(FSL,0)-?,4) WHERE CKID=? AND HPID=?"_s,
                       {q, v, f, ckid, hpid});
}

bool PostStock(const DocHeader &doc, int direction, StockRun &run)
{
    return direction == 1 ? applyStock(doc, run) : reverseStock(doc, run);
}

// The lines are read back by ZDBH, so they must be stored before this is called.
bool EstimateLineCosts(const DocHeader &doc)
{
    QList<PostedLine> lines;
    if (!readLines(doc, lines, nullptr))
        return false;
    books::Posting p;
    p.zdbh = doc.ZDBH;
    p.place = kAfterAll;
    p.added = lines;
    p.estimate = true;
    return books::Post(p);
}

double BaseQty(const DocLine &line) { return line.sl() * GetUnitRatio(line.HPID, line.DWID); }

double GetLatestInCost(qint64 hpid, qint64 ckid)
{
    // Rows of the asked warehouse sort first, so another warehouse answers only when this one has
    // no line to join. A CBJE of 120 for 2 units of ratio 12 gives 120 / 24 = 5.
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
    // A failed read ends like a missing line: base stays 0, found becomes false and 0 is returned.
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
    // Costs come back keyed by line ID, so the -1 set above finds this line's. If Post gave it
    // none, the result is 0, as after a failure.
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
