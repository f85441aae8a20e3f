#pragma once
#include "core/masters/GoodsUnits.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace kalmor {

// The unit slots of the goods a report shows, read once per goods item and kept while the
// report's rows stay the same. The columns a report computes row by row (the multi-unit text
// "辅助数量", the barcode "条码", the names and ratios of the base and auxiliary units) read
// them here, and only for the rows painted, so a large result costs nothing until it is seen.
//
//   GoodsSlotCache cache;
//   cache.value(GoodsSlotCache::Value::FZSL, hpid, dwid, sl);   // "1箱2个"
//   cache.clear();                                   // after every query
class GoodsSlotCache {
public:
    enum class Value { None, FZSL, TM, DWMC_JB, DWMC_FZ1, DWGX_FZ1, DWMC_FZ2, DWGX_FZ2 };

    // The value of a row with that goods, unit and quantity; empty without goods.
    QVariant value(Value what, qint64 hpid, qint64 dwid, double qty);
    // Forgets every goods item (their units may have changed since).
    void clear() { m_slots.clear(); }

private:
    struct Slots {
        GoodsSlots units;
        QString TM[3];
    };
    const Slots &slotsOf(qint64 hpid);

    QHash<qint64, Slots> m_slots;
};

// The column a field name stands for ("FZSL", "TM", "DWMC_JB", ...), None for any other.
GoodsSlotCache::Value SlotValueOf(const QString &field);

}  // namespace kalmor
