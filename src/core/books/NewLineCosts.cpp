#include "core/books/NewLineCosts.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// IDs the lines cannot hold yet: above any stored, ascending in line order as the insert draws them.
constexpr qint64 kFirstUnstoredId = qint64(1) << 50;

}  // namespace

NewLineCosts::NewLineCosts(const Document &doc)
{
    books::ReadStockRowsAhead(doc);
    QList<qint64> goods;
    for (const DocLine &l : doc.lines)
        if (l.HPID != 0 && !goods.contains(l.HPID))
            goods << l.HPID;
    if (goods.isEmpty())
        return;
    std::sort(goods.begin(), goods.end());
    m_ratioRead = BoundSql{u"SELECT D.HPID, D.DWID, D.XM, D.DWGX FROM DDW D WHERE D.XM BETWEEN 0 AND 2"_s, {}};
    AppendInCondition(m_ratioRead, u"D.HPID"_s, goods);
    m_ticket = ReadAhead(m_ratioRead.sql, m_ratioRead.params);
}

// Base units per unit as the posting reads them off a stored line: the highest slot of the goods
// carrying the unit, the base slot counting 1; no slot (or no ratio) counts 1.
bool NewLineCosts::readRatios()
{
    if (m_ratios)
        return true;
    QHash<std::pair<qint64, qint64>, std::pair<int, double>> ratios;
    if (!m_ratioRead.sql.isEmpty()) {
        QList<QSqlRecord> rows;
        KeptResult k;
        bool ok = true;
        if (m_ticket != 0 && TakeReadAhead(std::exchange(m_ticket, 0), k))
            rows = std::move(k.rows);
        else
            rows = SqlRecords(m_ratioRead.sql, m_ratioRead.params, &ok);
        if (!ok)
            return false;
        for (const QSqlRecord &r : std::as_const(rows)) {
            if (r.value(1).isNull())
                continue;  // an empty slot carries no unit a line could name
            const std::pair<qint64, qint64> key(r.value(0).toLongLong(), r.value(1).toLongLong());
            const int xm = r.value(2).toInt();
            const double ratio = xm == 0 || r.value(3).isNull() ? 1.0 : Num(r.value(3));
            const auto it = ratios.constFind(key);
            if (it == ratios.constEnd() || it->first < xm)
                ratios.insert(key, {xm, ratio});
        }
    }
    m_ratios = std::move(ratios);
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
    b.base = b.sl * m_ratios->value({l.HPID, l.DWID}, {0, 1.0}).second;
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
    if (p.added.isEmpty() || !books::Post(p, &costs))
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
