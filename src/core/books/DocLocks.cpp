#include "core/books/DocLocks.h"

#include "core/lines/LineRules.h"
#include "core/masters/Pickers.h"
#include "core/db/DocKinds.h"
#include "core/db/Sql.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Lines of payments and receipts name the documents they settle; every other line names its
// source line.
bool linesNameDocuments(int djlb) { return (KindOf(djlb).postings & Posts::Settles) != 0; }

// The documents holding the given lines.
bool addLineDocuments(LockSet &locks, const QList<qint64> &lineIds)
{
    if (lineIds.isEmpty())
        return true;
    BoundSql s{u"SELECT DISTINCT H.ID FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND %1 WHERE 1=1"_s.arg(NumberedHeadersSql(u"H.DJLB"_s)), {}};
    AppendInCondition(s, u"L.ID"_s, lineIds);
    bool ok = false;
    for (const QSqlRecord &r : SqlRecords(s.sql, s.params, &ok))
        locks.document(r.value(0).toLongLong());
    return ok;
}


}  // namespace

bool AddDocumentLocks(LockSet &locks, const Document &doc)
{
    if (!ActionLocksNeeded())
        return true;
    const DocHeader &h = doc.header;
    locks.document(h.ID);
    locks.document(h.YDID);
    bool goods = false, warehouses = h.CKID != 0 || h.CKID2 != 0, units = false, subjects = h.KMID != 0;
    QList<qint64> sourceLines;
    for (const DocLine &l : doc.lines) {
        if (l.YDID > 0) {
            if (linesNameDocuments(h.DJLB))
                locks.document(l.YDID);
            else if (!sourceLines.contains(l.YDID))
                sourceLines << l.YDID;
        }
        const int line = l.DJLB != 0 ? l.DJLB : h.DJLB;
        const StockMove move = StockKindOf(line).move;
        if (move != StockMove::None) {
            // Every line reads the rows it moves: going out it is costed from them, coming in
            // below zero it fills the shortage, and what it moves by follows what they hold.
            locks.stock(l.CKID, l.HPID, true);
            if (move == StockMove::Across)
                locks.stock(l.CKID2, l.HPID, true);
            locks.goods(l.HPID, false);  // no correction of the goods' order runs meanwhile
        }
        goods = goods || l.HPID != 0;
        warehouses = warehouses || l.CKID != 0 || l.CKID2 != 0;
        units = units || l.DWID != 0;
        subjects = subjects || l.KMID != 0;
    }
    for (const MoneyRow &m : doc.moneyRows)
        subjects = subjects || m.KMID != 0;
    const std::pair<bool, const char *> tables[] = {{goods, "HP"},          {warehouses, "CK"}, {units, "DW"},
                                                    {h.DWID != 0, "WLDW"}, {h.JBRID != 0, "ZY"}, {h.BMID != 0, "BM"},
                                                    {subjects, "KJKM"}};
    for (const auto &[named, table] : tables)
        if (named)
            locks.table(QLatin1String(table), false);
    return addLineDocuments(locks, sourceLines);
}

void AddCorrectionLocks(LockSet &locks, const Document &stored)
{
    if (!stored.header.SH || !TakesPostingPlace(stored.header.DJLB))
        return;
    for (const DocLine &l : stored.lines)
        locks.goods(l.HPID, true);
}

bool PostingReadsStockFirst(const Document &doc)
{
    if (doc.header.ID != 0)
        return false;
    for (const DocLine &l : doc.lines) {
        const StockMove move = StockKindOf(l.DJLB != 0 ? l.DJLB : doc.header.DJLB).move;
        if (move != StockMove::In && move != StockMove::None)
            return false;
    }
    return true;
}

}  // namespace kalmor
