/*
 * Loads the unit slots of many goods with one query, then answers ratios from memory. The rows
 * must go through add before ratio is asked, since goods not loaded count 1.
 */
#include "core/books/UnitSlots.h"

#include "core/db/Money.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor::books {

BoundSql UnitSlots::readSql(QList<qint64> goods)
{
    // Sorting comes first because std::unique drops only neighbouring duplicates.
    std::sort(goods.begin(), goods.end());
    goods.erase(std::unique(goods.begin(), goods.end()), goods.end());
    BoundSql s{u"SELECT D.HPID, D.DWID, D.XM, D.DWGX FROM DDW D WHERE D.XM BETWEEN 0 AND 2"_s, {}};
    AppendInCondition(s, u"D.HPID"_s, goods);
    return s;
}

void UnitSlots::add(const SqlRows &rows)
{
    for (const SqlRows::Row r : rows) {
        if (r.value(1).isNull())
            continue;  // an empty slot carries no unit a line could name
        const qint64 hpid = WholeNumber(r.value(0));
        const qint64 dwid = WholeNumber(r.value(1));
        const int xm = r.value(2).toInt();
        if (xm == 0 && !m_base.contains(hpid))
            m_base.insert(hpid, dwid);
        const double ratio = xm == 0 || r.value(3).isNull() ? 1.0 : Num(r.value(3));
        const std::pair<qint64, qint64> key(hpid, dwid);
        const auto it = m_ratios.constFind(key);
        // The higher slot replaces the lower whatever order the rows arrive in: a unit at 12 in
        // slot 1 and 24 in slot 2 ends as 24.
        if (it == m_ratios.constEnd() || it->first < xm)
            m_ratios.insert(key, {xm, ratio});
    }
}

double UnitSlots::ratio(qint64 hpid, const QVariant &dwid) const
{
    return dwid.isNull() ? 1.0 : ratio(hpid, WholeNumber(dwid));
}

double UnitSlots::ratio(qint64 hpid, qint64 dwid) const
{
    return m_ratios.value({hpid, dwid}, {0, 1.0}).second;
}

}  // namespace kalmor::books
