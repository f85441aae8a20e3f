#pragma once
// The movement summary (库存汇总表) held against the stock: its statement as the window builds it,
// over the whole history, for each warehouse (its warehouse box set) and for all (the box empty).
#include "ReferenceBook.h"

#include <QStringList>

namespace kalmor::test {

// Where the summary of a warehouse differs from its stock rows (KC): per goods item, its rows'
// quantities in base units (each row's unit by its goods' unit slots) and amounts added up,
// against the KC row's quantity and value, to 4 decimals and to the cent; for all warehouses,
// against every warehouse's KC rows of the goods added up. With `reference`, the rows the
// reference of the rule gives are held against them too. Empty when they agree.
QStringList LedgerDiffersFromStock(const QMap<RowKey, RefRow> *reference = nullptr);

}  // namespace kalmor::test
