#pragma once
#include <QList>
#include <QString>
#include <array>

namespace kalmor {

// Every goods item has up to three unit slots in DDW: XM 0 the base unit (DWGX 1), XM 1 and 2
// the auxiliary units, DWGX base units per unit. A document line carries its quantity SL in one
// of its goods' units (DWID). These routines give every line grid the same unit behaviour.

// One slot as the line grids need it. A missing slot has DWID 0, an empty name and DWGX 0.
struct GoodsSlot {
    qint64 DWID = 0;
    QString DWMC;
    double DWGX = 0;
};
using GoodsSlots = std::array<GoodsSlot, 3>;

// The three slots of a goods item, in slot order (one statement).
GoodsSlots LoadGoodsSlots(qint64 hpid);

// The units a line of this goods item may use, for the unit cell's drop-down: one entry per
// slot that names a unit, in slot order.
struct GoodsUnitEntry {
    qint64 DWID = 0;
    int XM = 0;
    QString DWMC;
    double DWGX = 0;
};
QList<GoodsUnitEntry> LoadGoodsUnitList(qint64 hpid);

// The base unit (slot 0) of a goods item; 0 when it has none. A new goods choice on a line
// puts this unit on the line (SetLineBaseUnit).
qint64 GetBaseUnit(qint64 hpid);

// The quantity in base units: the quantity itself for the base slot's unit, times the slot's
// ratio for an auxiliary unit (a later slot wins when units repeat), 0 for a unit that is none
// of the goods' units.
double ToBaseQty(const GoodsSlots &gs, qint64 dwid, double qty);
// A quantity in one of the goods' units expressed in another of them; ok is false (and the
// result 0) when either unit is not a slot of the goods.
double ConvertQty(const GoodsSlots &gs, qint64 fromDWID, qint64 toDWID, double qty, bool *ok = nullptr);

// A base quantity broken down into whole auxiliary-2 units, whole auxiliary-1 units and the
// base rest, each part rounded toward minus infinity (-50 个 with 盒=12, 箱=48 is -2箱3盒10个).
// Quantities and ratios carry four decimals, so binary noise (72.99999999 for 73) is taken off
// before rounding down: 73 is never shown as 72 and a rest.
struct UnitBreakdown {
    double c0 = 0, c1 = 0, c2 = 0;  // base, auxiliary 1, auxiliary 2
};
UnitBreakdown BreakDownQty(const GoodsSlots &gs, double baseQty);

// The multi-unit text of a line (FZSL, "辅助数量"): e.g. "1箱2个"; parts that are 0 left out,
// numbers in their shortest decimal form, no separators. Empty for a unit the goods lacks.
QString GetFZSLText(const GoodsSlots &gs, qint64 dwid, double qty);
QString GetFZSLText(qint64 hpid, qint64 dwid, double qty);

// The multi-unit dialog (TfrmFZSL): the counts typed per slot (base, aux 1, aux 2) give
// r = Σ count × ratio base units; the line's quantity is r over its unit's ratio (r itself for
// the base unit). When the line's unit is none of the slots the passed quantity is kept.
double MultiUnitQtyToLine(const GoodsSlots &gs, qint64 lineDWID, const std::array<double, 3> &counts,
                          double passedQty);

// The barcode of a goods unit (TM of its slot), empty when there is none.
QString GetUnitBarcode(qint64 hpid, qint64 dwid);

// A text typed into a line's goods column: a goods code is left to the goods lookup itself
// (IsGoodsCode); otherwise it finds goods and unit when exactly one slot of all goods carries
// that barcode. No slot, or several, resolve nothing.
struct BarcodeMatch {
    bool found = false;
    qint64 HPID = 0;
    qint64 DWID = 0;
};
BarcodeMatch FindGoodsByBarcode(const QString &text);

// Shortest decimal text without exponent ("12", "0.5", "1000000").
QString ShortNumber(double v);

}  // namespace kalmor
