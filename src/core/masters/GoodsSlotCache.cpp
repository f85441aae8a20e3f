/*
 * Supplies the unit-related cells of a report row from a goods item's slots, so that DDW is
 * queried once per goods ID and not once per cell. SlotValueOf turns a field name into a Value,
 * value() picks the cell for it, and slotsOf() fills the hash on a miss. An entry stays until
 * clear(), so slots changed in the database are not noticed before then.
 */
#include "core/masters/GoodsSlotCache.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"

using namespace Qt::StringLiterals;

namespace kalmor {

// The reference points into m_slots: a later insert or clear() can invalidate it, so use it up
// before asking for another goods item.
const GoodsSlotCache::Slots &GoodsSlotCache::slotsOf(qint64 hpid)
{
    auto it = m_slots.find(hpid);
    if (it != m_slots.end())
        return *it;
    Slots s;
    QSqlQuery q;
    // A failed read leaves the goods without units (its message has been shown); it is not
    // asked again for the rows of this result.
    if (OpenSQL(q, u"SELECT D.XM, D.DWID, W.DWMC, D.DWGX, D.TM FROM DDW D LEFT JOIN DW W ON W.ID=D.DWID "
                    "WHERE D.HPID=? AND D.XM BETWEEN 0 AND 2 ORDER BY D.XM, D.ID"_s,
                 {hpid})) {
        while (q.next()) {
            const int xm = q.value(0).toInt();
            // XM indexes both arrays directly, which the BETWEEN 0 AND 2 in the query keeps in
            // range. If two rows share an XM, the one with the higher ID wins.
            GoodsSlot &u = s.units[xm];
            u.DWID = q.value(1).toLongLong();
            u.DWMC = q.value(2).toString();
            u.DWGX = Num(q.value(3));
            s.TM[xm] = q.value(4).toString();
        }
    }
    return *m_slots.insert(hpid, s);
}

QVariant GoodsSlotCache::value(Value what, qint64 hpid, qint64 dwid, double qty)
{
    if (hpid == 0 || what == Value::None)
        return QVariant();
    const Slots &s = slotsOf(hpid);
    // A slot without a unit gives a null QVariant, so its cell stays empty and does not show a
    // ratio of 0.
    const auto name = [&](int xm) { return s.units[xm].DWID ? QVariant(s.units[xm].DWMC) : QVariant(); };
    const auto ratio = [&](int xm) { return s.units[xm].DWID ? QVariant(s.units[xm].DWGX) : QVariant(); };
    switch (what) {
    case Value::None: break;
    case Value::FZSL: return GetFZSLText(s.units, dwid, qty);
    case Value::TM:
        // The barcode of the first slot in that unit, as the document lines find it.
        for (int xm = 0; xm < 3; ++xm)
            if (dwid != 0 && s.units[xm].DWID == dwid)
                return s.TM[xm];
        return QVariant();
    case Value::DWMC_JB: return name(0);
    case Value::DWMC_FZ1: return name(1);
    case Value::DWGX_FZ1: return ratio(1);
    case Value::DWMC_FZ2: return name(2);
    case Value::DWGX_FZ2: return ratio(2);
    }
    return QVariant();
}

GoodsSlotCache::Value SlotValueOf(const QString &field)
{
    using V = GoodsSlotCache::Value;
    static const QHash<QString, V> values{{u"FZSL"_s, V::FZSL},         {u"TM"_s, V::TM},
                                          {u"DWMC_JB"_s, V::DWMC_JB},   {u"DWMC_FZ1"_s, V::DWMC_FZ1},
                                          {u"DWGX_FZ1"_s, V::DWGX_FZ1}, {u"DWMC_FZ2"_s, V::DWMC_FZ2},
                                          {u"DWGX_FZ2"_s, V::DWGX_FZ2}};
    return values.value(field.toUpper(), V::None);
}

}  // namespace kalmor
