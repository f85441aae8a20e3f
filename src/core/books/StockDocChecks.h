#pragma once
// The store checks of the stock documents (other stock-in and stock-out, transfer, price
// adjustment, assembly, loss, surplus, opening stock), which nothing else is built on:
//   save     complete lines (an assembly's two sets apart, a transfer between two warehouses),
//            a price adjustment's lines each of another goods and warehouse; for an auditor the
//            audit checks below; a stored audited document's reversal
//   audit    the goods taken out within the stock (CheckStockEnough), a price adjustment only
//            of goods in stock
//   un-audit and delete: the reversal of the goods brought in within the stock
// The stock checks do nothing while setting FKC allows negative stock.
#include "core/db/DocTypes.h"

namespace kalmor {

// The documents placed in the order of posting that are no trade documents: 7 to 11, 13, 14, 19.
bool IsStockDoc(int djlb);

// What auditing a stock document checks (and an auditor's save, before it applies).
Refusal StockDocAuditChecks(const Document &doc);

// Adds the checks above to the document store for the category.
void InstallStockDocChecks(int djlb);

}  // namespace kalmor
