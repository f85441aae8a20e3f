#pragma once
// The columns of a goods lines grid, in their default order, for one set of lines of a kind:
// the kind's captions, the second warehouse where the set names one, the columns of what later
// documents did with a line (and an order's delivery date) as the kind has them, and what the
// set's rules leave to be typed. Lines priced at their cost (LineRules::amountsFromCost) show
// price and amounts read-only and grey; a price adjustment (LineArithmetic::PriceAdjust) shows
// the stock's quantity, old unit value and value read-only beside the new ones, and the
// adjustment "调整金额" (TZJE, computed by the grid), with no discount, tax or secondary unit.
#include "ui/GridColumn.h"

#include <QList>
#include <QStringList>

namespace kalmor::ui {

struct DocKind;
struct DocLineSet;

QList<GridColumn> DocLineColumns(const DocKind &kind, const DocLineSet &set);

// The row fields of a goods lines grid: the line values and, beside them, the second
// warehouse, the delivery date, the two calculated texts, and a count's book quantities and
// differences.
QStringList DocLineFields();

}  // namespace kalmor::ui
