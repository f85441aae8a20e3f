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
//
// Applying fixes the cost of every line costed from stock (LineRulesFor(line DJLB).cost is
// LineCost::FromStock: sale, sales return, other stock-out, transfer, loss report, assembly
// going out): line by line in storage order, CBJE := GetLineCost at that moment (so a line sees
// the stock the lines before it left; a sales return line into a warehouse holding nothing
// takes its sale line's unit cost), written to the line, and that CBJE is what moves. The
// reversal moves the stored CBJE back, so apply-then-reverse restores stock exactly. Lines of
// the other categories move the CBJE they carry (their amount, set when they were entered).
bool PostStock(qint64 docId, int direction);

// The base quantity and value of a warehouse's stock row for a goods item; 0 and 0 without a
// row. False when the read failed (message shown).
bool ReadStockRow(qint64 hpid, qint64 ckid, double &qty, double &value);

// For a document saved without being applied: CBJE of each line costed from stock := its
// GetLineCost now, an estimate until the document is applied and the cost is fixed.
bool EstimateLineCosts(qint64 docId);

// Adds (direction 1) or subtracts (0) the amounts on the stock row of (warehouse, goods). The
// row is created by an upsert on its unique key when applying; reversing only updates.
bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty);

// Base units per unit of a goods item: the ratio DWGX of the goods' unit slot carrying the unit
// (the higher slot wins when two carry it; the base slot counts 1). A unit that is none of the
// goods' slots, or no unit at all, counts as the base unit. 0 when the lookup failed.
double GetUnitRatio(qint64 hpid, qint64 dwid);
// A line's quantity in the goods' base unit.
double BaseQty(const DocLine &line);

// Moving-average cost of a goods item in a warehouse: JE / SL of its stock row, 0 when the
// row is missing or its quantity is 0.
double GetAvgCost(qint64 hpid, qint64 ckid);
// The unit cost (per base unit) of the latest line that brought the goods into the warehouse:
// of audited documents, incoming lines and the receiving side of transfers, the latest by
// document date and entry; a line of any warehouse when this one never received the goods; 0
// when the goods never came in anywhere.
double GetLatestInCost(qint64 hpid, qint64 ckid);
// The unit cost (per base unit) at which a sale line took its goods out: its CBJE over its base
// quantity. found is false (and 0 returned) when there is no such sale line or it has no
// quantity.
double GetSaleLineUnitCost(qint64 saleLineId, bool *found = nullptr);
// The cost amount of a line costed from stock, taken now, with 2 decimals as CBJE is held:
// while its warehouse holds a quantity above 0, the stock value times the line's base quantity
// over the stock quantity (the moving average times the base quantity, unrounded until the
// end); at a quantity of 0 or below, GetLatestInCost times the base quantity, so a sale beyond
// stock takes value out with it instead of leaving it behind. A sales return line taken from a
// sale line (YDID) comes back into such a warehouse at GetSaleLineUnitCost of that line, so goods
// return with the value they left with, not with nothing. 0 without goods or warehouse.
double GetLineCost(const DocLine &line);
// The average cost of one unit of `dwid` (average cost per base unit times the unit's ratio),
// 4 decimals; 0 while the warehouse holds none.
double GetUnitAvgCost(qint64 hpid, qint64 ckid, qint64 dwid);
// Sets the line's price to the average cost of one unit of the line's unit (average cost per
// base unit times the unit's ratio) when that is not 0; true when the price was set. The
// caller recalculates the line's amounts.
bool SetLinePriceToAvgCost(DocLine &line);

}  // namespace kalmor
