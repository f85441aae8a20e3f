#pragma once
// The unit slots of goods (DDW, slots 0 to 2), read once for the goods of a posting, and what the
// posting takes from them for a stored line: its quantity in base units and, for a price
// adjustment, the goods' base unit. Worked out here instead of in each line's read: the server
// answers a line's ratio with a sub-query per line, which took two thirds of its time reading
// the lines before or after a document (a receipt filling shortages, a correction).
//
// The rules are those of UnitRatioSql: the highest slot carrying the line's unit wins, the base
// slot counting 1; no slot, or a slot without a ratio, counts 1; a line or slot without a unit
// matches nothing.
#include "core/db/Sql.h"
#include "core/masters/Pickers.h"

#include <QHash>
#include <utility>

namespace kalmor::books {

class UnitSlots {
public:
    // The read of the slots of `goods` (each once, in key order).
    static BoundSql readSql(QList<qint64> goods);
    // Takes the rows of readSql.
    void add(const SqlRows &rows);

    // Base units per unit `dwid` (a line's DWID as read: null matches no slot).
    double ratio(qint64 hpid, const QVariant &dwid) const;
    double ratio(qint64 hpid, qint64 dwid) const;
    // The unit of the goods' base slot, 0 when it has none.
    qint64 baseUnit(qint64 hpid) const { return m_base.value(hpid); }

private:
    QHash<std::pair<qint64, qint64>, std::pair<int, double>> m_ratios;  // (goods, unit) -> slot, ratio
    QHash<qint64, qint64> m_base;
};

}  // namespace kalmor::books
