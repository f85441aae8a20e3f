#pragma once
// Price choice for a goods line: the last price of the same partner, goods and unit, filled in when
// the line's unit changes (ApplyLastPrice), and the preset prices of the goods' unit slot offered
// by the price picker TfrmXZDJ (PriceChoices).

#include "core/lines/LineRules.h"
#include "core/lines/LineValues.h"

namespace kalmor {

// Whether last prices are filled in for this kind: purchasing follows the setting JHP
// ("进货价格跟踪"), sales the setting XSP ("销售价格跟踪"); a missing or unreadable setting is on.
bool PriceTrackingOn(LastPriceKind kind);

// The price of the newest line (highest DJL.ID) of the partner's purchase receipts (kind Purchase,
// DJLB 2) or sales (kind Sale, DJLB 5) for these goods in this unit, whether that document is
// audited or not; nullopt when there is none, when the price is empty, or when the query fails
// (after its message). Does not look at the tracking setting.
Amount LastPrice(LastPriceKind kind, qint64 partner, qint64 hpid, qint64 dwid);

// The unit-change rule: when tracking is on for the kind, the line has goods and a unit, the
// header has a partner, and LastPrice is not 0, DJ := that price and true is returned. In every
// other case (no partner chosen yet, no earlier line, tracking off) the line is left as it is.
// The caller recalculates from DJ (LineEntry::UnitChanged does).
bool ApplyLastPrice(LineValues &line, qint64 partner, LastPriceKind kind);

// One row of the price picker: label ("预设售价1", "预设售价2", "预设售价3", "零售价") and price.
struct PriceChoice {
    QString DJN;
    Amount DJ;
};

// The picker's rows for the goods' slot of this unit: the three preset prices, then the retail
// price, in that order (for each slot carrying the unit, should several). No slot: an empty list.
// A failing query leaves *ok false (after its message); the picker is then not shown.
QList<PriceChoice> PriceChoices(qint64 hpid, qint64 dwid, bool *ok = nullptr);

// "确定" takes a row only when its price is present and not 0; otherwise the picker stays open.
inline bool IsChoosablePrice(const PriceChoice &c) { return c.DJ && *c.DJ != 0; }

// The price cell opens the picker only on a line with goods and a unit.
inline bool CanPickLinePrice(const LineValues &line) { return line.HPID != 0 && line.DWID != 0; }

}  // namespace kalmor
