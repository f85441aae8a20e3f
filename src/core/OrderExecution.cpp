/*
 * Keeps the counters on source lines in step with the documents that draw on them, and answers
 * whether such documents exist. A line in DJL names its source line's ID in YDID, while a
 * document's own lines are found through its ZDBH. Counters must be taken back before the lines
 * are deleted or changed, since the quantities are read from them.
 */
#include "core/OrderExecution.h"

#include "core/DocTypes.h"
#include "core/Money.h"
#include "core/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Adds each line's quantity (as entered) to the counter of its source line.
bool updateSourceCounter(qint64 docId, int direction, int catA, int catB, const QString &counter)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeaderOf(docId, {catA, catB}, &ok);
    if (!h)
        return ok;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT YDID, SL FROM DJL WHERE ZDBH=? ORDER BY ID"_s, {h->ZDBH}))
        return false;
    const double dir = direction == 1 ? 1 : -1;
    while (q.next()) {
        const qint64 ydid = q.value(0).toLongLong();
        if (ydid == 0)
            continue;
        // Rounding the quantity before the sign is applied makes direction 1 and its reversal
        // cancel out: 2.5 on a counter of 4 gives 6.5, then 4 again. A NULL counter starts at 0.
        if (!ExecSQLText(u"UPDATE DJL SET %1=ROUND(COALESCE(%1,0)+?,4) WHERE ID=?"_s.arg(counter),
                         {dir * Round4(Num(q.value(1))), ydid}))
            return false;
    }
    return true;
}

bool linesPointAt(qint64 docId, int catA, int catB, bool *ok)
{
    bool opened = false;
    const QVariant n = SqlScalar(u"SELECT COUNT(*) FROM DJL DL WHERE DL.DJLB IN (?,?) AND DL.YDID IN "
                                 "(SELECT S.ID FROM DJL S JOIN DJ H ON H.ZDBH=S.ZDBH WHERE H.ID=?)"_s,
                                 {catA, catB, docId}, &opened);
    // A failed query also returns false, so only ok tells it from "none found".
    if (ok)
        *ok = opened;
    return opened && n.toLongLong() > 0;
}

}  // namespace

bool UpdateSourceSHSL(qint64 docId, int direction) { return updateSourceCounter(docId, direction, 2, 5, u"SHSL"_s); }

bool UpdateSourceTHSL(qint64 docId, int direction) { return updateSourceCounter(docId, direction, 3, 6, u"THSL"_s); }

bool DocHasReturns(qint64 docId, bool *ok) { return linesPointAt(docId, 3, 6, ok); }

bool OrderHasReceipts(qint64 docId, bool *ok) { return linesPointAt(docId, 2, 5, ok); }

bool DeleteDocLinks(qint64 docId)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!h)
        return ok;
    const int money = MoneyCategory(h->DJLB);
    if (!h->ZDBH.isEmpty()) {
        if (money != 0 && !ExecSQLText(u"DELETE FROM DJ WHERE ZDBH=? AND +DJLB=?"_s, {h->ZDBH, money}))
            return false;
        if (!ExecSQLText(u"DELETE FROM DJL WHERE ZDBH=?"_s, {h->ZDBH}))
            return false;
    }
    // Here YDID is matched against the document's own ID, not a line's; the ZDBH condition spares
    // other documents' lines whose source line happens to have the same number.
    return ExecSQLText(u"DELETE FROM DJL WHERE YDID=? AND (ZDBH IS NULL OR ZDBH='')"_s, {docId});
}

}  // namespace kalmor
