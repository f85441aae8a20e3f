#include "core/books/NewLineCosts.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// IDs the lines cannot hold yet: above any stored, ascending in line order as the insert draws them.
constexpr qint64 kFirstUnstoredId = qint64(1) << 50;

}  // namespace

NewLineCosts::NewLineCosts(const Document &doc, books::PostingReads &reads, Trip &trip) : m_reads(reads), m_trip(trip)
{
    QList<qint64> goods;
    for (const DocLine &l : doc.lines)
        if (l.HPID != 0)
            goods << l.HPID;
    m_reads.sendStockRows(trip, doc, !goods.isEmpty());
    if (goods.isEmpty())
        return;
    m_goods = goods;
    m_ratioRead = books::UnitSlots::readSql(goods);
    m_ticket = trip.readAhead(m_ratioRead.sql, m_ratioRead.params);
}

// Base units per unit as the posting reads them off a stored line (books::UnitSlots).
bool NewLineCosts::readRatios()
{
    if (m_ratios)
        return true;
    books::UnitSlots found;
    if (!m_ratioRead.sql.isEmpty()) {
        bool ok = true;
        KeptResult k;
        SqlRows rows;
        if (m_trip.take(std::exchange(m_ticket, 0), k))
            rows = std::move(k.rows);
        else
            rows = SqlRowsOf(m_ratioRead.sql, m_ratioRead.params, &ok);
        if (!ok)
            return false;
        found.add(rows);
        m_reads.knowSlots(m_goods, found);
    }
    m_ratios = std::move(found);
    return true;
}

// A line as stored from the document, in what the posting reads of it: each value at the scale
// its column keeps.
books::PostedLine NewLineCosts::postedLine(const Document &doc, const DocLine &l) const
{
    books::PostedLine pl;
    BookLine &b = pl.book;
    b.id = l.ID;
    b.djlb = l.DJLB != 0 ? l.DJLB : doc.header.DJLB;
    pl.hpid = l.HPID;
    b.ckid = l.CKID;
    b.ckid2 = l.CKID2;
    b.sl = Round2(l.sl());
    b.base = b.sl * m_ratios->ratio(l.HPID, l.DWID);
    b.typedBase = b.base;
    b.cost = Round2(l.CBJE);
    pl.fsl = Round4(l.FSL);
    b.ydid = l.YDID;
    b.place = doc.header.SHXH;
    pl.zdbh = doc.header.ZDBH;
    b.newUnit = Round4(l.ZHDJ);
    b.newValue = Round4(l.ZHJE);
    b.oldValue = Round4(l.je());
    return pl;
}

void NewLineCosts::fill(Document &doc)
{
    if (!readRatios())
        return;
    // The lines as the insert will store them, under IDs no stored line has, after everything
    // posted.
    books::Posting p;
    p.zdbh = doc.header.ZDBH;
    p.place = std::numeric_limits<qint32>::max();
    p.predict = true;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines.at(i).HPID == 0)
            continue;
        books::PostedLine pl = postedLine(doc, doc.lines.at(i));
        pl.book.id = kFirstUnstoredId + i;
        p.added << pl;
        at << i;
    }
    QHash<qint64, double> costs;
    if (p.added.isEmpty() || !books::Post(p, &costs, &m_reads))
        return;
    for (qsizetype j = 0; j < at.size(); ++j) {
        const auto it = costs.constFind(p.added.at(j).book.id);
        if (it != costs.constEnd())
            doc.lines[at.at(j)].CBJE = Round2(*it);
    }
}

std::optional<QList<books::PostedLine>> NewLineCosts::storedLines(const Document &doc)
{
    if (!readRatios())
        return std::nullopt;
    QList<books::PostedLine> lines;
    for (const DocLine &l : doc.lines)
        if (l.HPID != 0)
            lines << postedLine(doc, l);
    return lines;
}

}  // namespace kalmor
