#pragma once
// What a line reads of its goods' stock while it is typed, and the posting with it: a stock
// row's quantity and value, its moving-average cost, and the unit ratios that turn a line's
// quantity into base units.
#include <QString>

namespace kalmor {

// The base quantity and value of a warehouse's stock row for a goods item; 0 and 0 without a
// row. False when the read failed (message shown).
bool ReadStockRow(qint64 hpid, qint64 ckid, double &qty, double &value);

// Base units per unit of a goods item: the ratio DWGX of the goods' unit slot carrying the unit
// (the higher slot wins when two carry it; the base slot counts 1). A unit that is none of the
// goods' slots, or no unit at all, counts as the base unit. 0 when the lookup failed.
double GetUnitRatio(qint64 hpid, qint64 dwid);
// The same ratio as a correlated sub-query over a line aliased `line` (its HPID and DWID); null
// where the unit is none of the goods' slots, which the caller counts as 1.
QString UnitRatioSql(const QString &line);

// Moving-average cost of a goods item in a warehouse: JE / SL of its stock row, 0 when the
// row is missing or its quantity is 0.
double GetAvgCost(qint64 hpid, qint64 ckid);
// The average cost of one unit of `dwid` (average cost per base unit times the unit's ratio),
// 4 decimals; 0 while the warehouse holds none.
double GetUnitAvgCost(qint64 hpid, qint64 ckid, qint64 dwid);

}  // namespace kalmor
