/*
 * Keeps the executed and returned counters of source lines in step with the documents built on
 * them, and answers whether later documents rest on a given one. A line's YDID holds the ID of its
 * source line, and the counters and both tests follow that link. The counters are summed from
 * stored lines, so those must be in DJL when a posting or its reversal runs.
 */
#include "core/books/OrderExecution.h"

#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Adds each line's quantity (as entered) to the counter of its source line, in one statement:
// the lines of the document pointing at one source line are summed.
bool updateSourceCounter(const DocHeader &h, int direction, int catA, int catB, const QString &counter)
{
    if (h.DJLB != catA && h.DJLB != catB)
        return true;
    // With lines of 3 and 2.5 pointing at an order line whose SHSL is 4, direction 1 gives 9.5 and
    // 0 takes the 5.5 off again. The outer WHERE leaves out rows nothing points at: their SUM
    // would be NULL and wipe the counter.
    return ExecSQLText(u"UPDATE DJL SET %1=ROUND(COALESCE(%1,0)+?*(SELECT SUM(ROUND(COALESCE(L.SL,0),4)) FROM DJL L "
                       "WHERE L.ZDBH=? AND L.YDID=DJL.ID),4) WHERE ID IN (SELECT YDID FROM DJL WHERE ZDBH=? AND YDID<>0)"_s
                           .arg(counter),
                       {direction == 1 ? 1 : -1, h.ZDBH, h.ZDBH});
}

bool linesPointAt(qint64 docId, int catA, int catB, bool *ok)
{
    bool opened = false;
    const QVariant n = SqlScalar(u"SELECT COUNT(*) FROM DJL DL WHERE DL.DJLB IN (?,?) AND DL.YDID IN "
                                 "(SELECT S.ID FROM DJL S JOIN DJ H ON H.ZDBH=S.ZDBH WHERE H.ID=?)"_s,
                                 {catA, catB, docId}, &opened);
    if (ok)
        *ok = opened;
    return opened && n.toLongLong() > 0;
}

}  // namespace

bool UpdateSourceSHSL(const DocHeader &doc, int direction) { return updateSourceCounter(doc, direction, 2, 5, u"SHSL"_s); }

bool UpdateSourceTHSL(const DocHeader &doc, int direction) { return updateSourceCounter(doc, direction, 3, 6, u"THSL"_s); }

bool DocHasReturns(qint64 docId, bool *ok) { return linesPointAt(docId, 3, 6, ok); }

bool OrderHasReceipts(qint64 docId, bool *ok) { return linesPointAt(docId, 2, 5, ok); }

bool DeleteDocLinks(qint64 docId)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    // No header with ok true means the document is already gone, which counts as success; a failed
    // read returns false.
    if (!h)
        return ok;
    const int money = MoneyCategory(h->DJLB);
    // Tracking rows may carry an empty ZDBH, so deleting by an empty key would take those of other
    // documents too.
    if (!h->ZDBH.isEmpty()) {
        if (money != 0 && !ExecSQLText(u"DELETE FROM DJ WHERE ZDBH=? AND +DJLB=?"_s, {h->ZDBH, money}))
            return false;
        if (!ExecSQLText(u"DELETE FROM DJL WHERE ZDBH=?"_s, {h->ZDBH}))
            return false;
    }
    return ExecSQLText(u"DELETE FROM DJL WHERE YDID=? AND (ZDBH IS NULL OR ZDBH='')"_s, {docId});
}

}  // namespace kalmor
