#pragma once
// Stock (KC): posting of stored documents, price adjustments, moving-average cost.
#include "core/DocTypes.h"

namespace kalmor {

// Posts every stored line of the document by its own category: incoming lines add their base
// quantity, cost amount CBJE and secondary quantity FSL to (CKID, HPID), outgoing lines take
// them out, transfer lines move them from CKID to CKID2 (receiving side first). Direction 1
// applies, 0 reverses; a reversal never creates a stock row. Lines without goods or warehouse
// post nothing. False when a statement failed (message shown); the caller's transaction then
// rolls the whole action back.
bool PostStock(qint64 docId, int direction);

// Adds (direction 1) or subtracts (0) the amounts on the stock row of (warehouse, goods). The
// row is created by an upsert on its unique key when applying; reversing only updates.
bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty);

// Revalues stock by each price-adjustment line (own category 10): JE of the stock row moves by
// the line's ZHJE - JE (new value minus old value); quantities are never touched.
bool PostPriceAdjust(qint64 docId, int direction);

// Base units per unit of a goods item: the ratio DWGX of the goods' unit slot carrying the unit
// (the higher slot wins when two carry it; the base slot counts 1). A unit that is none of the
// goods' slots, or no unit at all, counts as the base unit. 0 when the lookup failed.
double GetUnitRatio(qint64 hpid, qint64 dwid);
// A line's quantity in the goods' base unit.
double BaseQty(const DocLine &line);

// Moving-average cost of a goods item in a warehouse: JE / SL of its stock row, 0 when the
// row is missing or its quantity is 0.
double GetAvgCost(qint64 hpid, qint64 ckid);
// Cost amount of an outgoing line: the average cost times the line's base quantity.
double GetLineCost(const DocLine &line);
// Sets the line's price to the average cost of one unit of the line's unit (average cost per
// base unit times the unit's ratio) when that is not 0; true when the price was set. The
// caller recalculates the line's amounts.
bool SetLinePriceToAvgCost(DocLine &line);

}  // namespace kalmor
