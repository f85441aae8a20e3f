#pragma once
#include <QString>

class QWidget;

namespace kalmor::ui {

class DataGrid;

// The unit behaviour of the line grids that is more than a lookup column (the arithmetic is in
// core/masters/GoodsUnits.h). The lines carry HPID, DWID and SL.

// The quantity cell's double click: opens "多单位录入" (TfrmFZSL) for the current line, starting
// from the quantity being typed in the cell (or the line's SL when the cell is not being edited),
// and on "确定" writes the result into SL. A line without goods is refused with
// "输入数量之前，请先选择货品。". True when SL was written.
bool EditLineMultiUnitQty(DataGrid *lines, QWidget *parent = nullptr);

// The focus leaves a goods column with a typed text: when the text is no goods code and exactly
// one unit slot of all goods carries it as barcode, the current line gets that goods item (its
// change handling runs and puts the base unit) and then that slot's unit. Anything else (a code,
// no slot, several slots, no current line) leaves the line unchanged. True when the line changed.
bool FindGoodsByBarcode(DataGrid *lines, const QString &typed);

}  // namespace kalmor::ui
