#pragma once
// The stock count (库存盘点): for one warehouse, the quantity counted of each goods item beside
// the book quantity the stock table holds, and the loss and surplus reports that bring the
// stock to what was counted. The count itself never touches the stock.
//
//   QList<qint64> goods;  CountGoodsToImport(ckid, inStockOnly, goods);   // "引入" goods
//   BookStock book;  book.load(ckid);  book.of(hpid, dwid)                // "引入" book stock
//   CountFollowUps f = BuildCountFollowUps(countId);                       // "生单"
//   if (f.refusal.refused()) show it; else open f.loss / f.surplus unsaved in their windows
//
// Quantities are compared in base units: a goods item counted on two lines in two of its units
// is judged once, against its whole book stock.
#include "core/db/DocTypes.h"
#include "core/masters/GoodsUnits.h"
#include "core/lines/LineValues.h"

#include <QHash>

namespace kalmor {

// The goods to count in a warehouse, in the order they are listed: every goods item by ID, or
// (inStockOnly) those with a stock row in the warehouse, whatever its quantity. False when the
// statement failed (its message was shown).
bool CountGoodsToImport(qint64 ckid, bool inStockOnly, QList<qint64> &goods);

// The book stock of one warehouse, read once: per goods the stock quantity (base units) and the
// secondary quantity, and the goods' unit slots.
class BookStock {
public:
    // False when a statement failed.
    bool load(qint64 ckid);

    struct Line {
        double ZMSL = 0;       // the stock in the line's unit (4 decimals)
        double FZMSL = 0;      // the secondary quantity as held (it has no ratio)
        bool converted = true;  // false: the unit is none of the goods' units, or its ratio is 0
    };
    // The book quantities of a line of `hpid` in unit `dwid`. A unit without a ratio gets 0: it
    // is never divided by, and never takes another line's value.
    Line of(qint64 hpid, qint64 dwid) const;

    double baseSL(qint64 hpid) const { return m_sl.value(hpid); }
    double FSL(qint64 hpid) const { return m_fsl.value(hpid); }
    const GoodsSlots &slotsOf(qint64 hpid) const;

private:
    QHash<qint64, double> m_sl, m_fsl;
    QHash<qint64, GoodsSlots> m_slots;
};

// A count line's unit ratio: base units per unit of `dwid`, 0 when the unit is none of the
// goods' slots or its ratio is missing.
double CountUnitRatio(const GoodsSlots &gs, qint64 dwid);

// 生单's loss and surplus reports of a stored count, unsaved. Refused when the count is not
// audited, when a loss or surplus report made from it is stored, when a line's unit has no
// ratio, and when the book stock moved since it was brought in (the lines named: it is to be
// brought in again). Per goods, counted below book gives one loss line, above book one surplus
// line, each of the difference: in the line's unit when the goods is on one line and the
// difference is whole in it, otherwise in the base unit. Each line points at the goods' first
// count line (YDID) and notes "盘点单:" + the count's number; surplus lines are priced at the
// warehouse's average cost (the cost they enter at), loss lines are costed by the store.
struct CountFollowUps {
    Refusal refusal;
    DocHeader header;             // CKID, JBRID and YDID (the count) for both
    QList<LineValues> loss, surplus;
};
CountFollowUps BuildCountFollowUps(qint64 countId);

// Loss or surplus reports made from the count and stored. ok false when the lookup failed.
bool CountHasDocuments(qint64 countId, bool *ok = nullptr);

// The store checks of the count (category 12): save needs the counter (盘点人, JBRID) and
// complete lines, each goods and unit at most once; un-audit and delete are refused once
// documents were made from it. Of the loss (13) and surplus (14) reports: a second one of
// the same kind made from one count is refused at save.
void InstallStockCountChecks();
void InstallCountFollowUpChecks(int djlb);

}  // namespace kalmor
