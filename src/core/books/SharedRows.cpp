/*
 * Collects the row changes that a running action must leave until last, then writes them in a
 * fixed order. Document totals are recomputed in one UPDATE from the stored lines, so they need
 * those lines already written, while partner moves are added one by one.
 */
#include "core/books/SharedRows.h"

#include "core/books/PartnerLedger.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/db/StockKinds.h"

#include <QStringList>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace kalmor {

bool WriteDocumentTotals(const QSet<QString> &zdbhs)
{
    // Without keys the statement would hold an empty IN list, which PostgreSQL rejects.
    if (zdbhs.isEmpty())
        return true;
    QStringList marks;
    Params keys;
    for (const QString &z : zdbhs)
        marks << u"?"_s, keys << z;
    static const QString kinds = StockCategoriesSql([](const StockKind &k) { return k.totalFollowsCost; });
    const QString sum = u"(SELECT ROUND(COALESCE(SUM(L.JSHJ),0),4) FROM DJL L WHERE L.ZDBH=DJ.ZDBH)"_s;
    // The rows are claimed in the order of their IDs before they change (on PostgreSQL): an
    // UPDATE alone takes them in whatever order its plan meets them.
    return ExecSQLText(u"UPDATE DJ SET JE=%1, YJSJE=%1, WJSJE=%1, BCJSJE=0 WHERE ID IN (SELECT ID FROM DJ WHERE DJLB IN (%2) "
                       "AND ZDBH IN (%3) ORDER BY ID%4)"_s.arg(sum, kinds, marks.join(u','), Dialect::lockRows()),
                       keys);
}

void SharedRows::partnerBalance(qint64 partnerId, int direction, double ysyf, double yusyf)
{
    if (partnerId != 0)
        m_moves << Move{partnerId, direction, ysyf, yusyf};
}

bool SharedRows::write()
{
    // Both collections are emptied before the first statement, so a failed write leaves nothing
    // noted to be applied again.
    const QSet<QString> totals = std::exchange(m_totals, {});
    QList<Move> moves = std::exchange(m_moves, {});
    if (!WriteDocumentTotals(totals))
        return false;
    // Moves noted for partners 7, 3, 7 are written as 3, 7, 7, the two of partner 7 in their noted
    // order.
    std::stable_sort(moves.begin(), moves.end(), [](const Move &a, const Move &b) { return a.partnerId < b.partnerId; });
    for (const Move &m : std::as_const(moves))
        if (!AddPartnerBalance(m.partnerId, m.direction, m.ysyf, m.yusyf))
            return false;
    return true;
}

}  // namespace kalmor
