/*
 * Finds prices for a goods line in two separate ways: from the partner's earlier document lines,
 * and from the preset prices stored in DDW. ApplyLastPrice goes from the tests on the line itself
 * to the setting and then to the history query, and writes only DJ, so the caller must recalculate
 * the amounts. PriceChoices just reads and leaves the choice to its caller.
 */
#include "core/lines/LinePrice.h"

#include "core/db/Money.h"
#include "core/access/Settings.h"
#include "core/db/Sql.h"

namespace kalmor {

namespace {

// The document category whose lines hold the partner's earlier prices.
int historyCategory(LastPriceKind kind)
{
    // Every kind except Sale maps to 2, so LastPrice has to turn None away before calling this.
    return kind == LastPriceKind::Sale ? 5 : 2;
}

}  // namespace

bool PriceTrackingOn(LastPriceKind kind)
{
    switch (kind) {
    case LastPriceKind::Purchase: return LoadBoolSetting(QStringLiteral("JHP"));
    case LastPriceKind::Sale: return LoadBoolSetting(QStringLiteral("XSP"));
    case LastPriceKind::None: break;
    }
    return false;
}

Amount LastPrice(LastPriceKind kind, qint64 partner, qint64 hpid, qint64 dwid)
{
    if (kind == LastPriceKind::None)
        return std::nullopt;
    QSqlQuery q;
    if (!OpenSQL(q,
                 QStringLiteral("SELECT DL.DJ AS DJ FROM DJL DL INNER JOIN DJ D ON D.ZDBH=DL.ZDBH "
                                "WHERE D.DJLB=? AND D.DWID=? AND DL.HPID=? AND DL.DWID=? "
                                "ORDER BY DL.ID DESC LIMIT 1"),
                 {historyCategory(kind), partner, hpid, dwid}))
        return std::nullopt;
    // Only the newest line counts: when its price is empty, no older line is tried.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return Num(q.value(0));
}

bool ApplyLastPrice(LineValues &line, qint64 partner, LastPriceKind kind)
{
    // A line started before the partner was chosen has no history to follow yet.
    if (kind == LastPriceKind::None || partner == 0 || line.HPID == 0 || line.DWID == 0)
        return false;
    if (!PriceTrackingOn(kind))
        return false;
    const Amount price = LastPrice(kind, partner, line.HPID, line.DWID);
    // An earlier price of 0 is treated as no history, so it never overwrites the DJ already in the
    // line.
    if (!price || *price == 0)
        return false;
    line.DJ = Round4(*price);
    return true;
}

QList<PriceChoice> PriceChoices(qint64 hpid, qint64 dwid, bool *ok)
{
    QList<PriceChoice> rows;
    QSqlQuery q;
    const bool opened = OpenSQL(q,
                                QStringLiteral("SELECT YSSJ1, YSSJ2, YSSJ3, LSJ FROM DDW "
                                               "WHERE HPID=? AND DWID=? ORDER BY ID"),
                                {hpid, dwid});
    // Set before the early return, because a failed query and goods without a slot both give an
    // empty list.
    if (ok)
        *ok = opened;
    if (!opened)
        return rows;
    QList<QList<Amount>> slotPrices;
    while (q.next()) {
        QList<Amount> prices;
        // The column order of the SELECT must match the labels below. A null price stays empty
        // instead of turning into 0.
        for (int i = 0; i < 4; ++i)
            prices << (q.value(i).isNull() ? Amount() : Amount(Num(q.value(i))));
        slotPrices << prices;
    }
    static const QString labels[] = {QStringLiteral("预设售价1"), QStringLiteral("预设售价2"),
                                     QStringLiteral("预设售价3"), QStringLiteral("零售价")};
    // Rows are grouped by label, not by slot: two slots give both first presets, then both second
    // presets, and so on. That is why all slots are read before any row is built.
    for (int i = 0; i < 4; ++i)
        for (const QList<Amount> &prices : slotPrices)
            rows << PriceChoice{labels[i], prices[i]};
    return rows;
}

}  // namespace kalmor
