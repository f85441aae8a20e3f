#pragma once
// What an action on a document must have to itself (see core/db/ActionLocks.h), worked out from
// the document alone, so that every check the store runs afterwards, those of today and those
// added later, judges a state no other workstation changes meanwhile:
//  - the document itself, once stored;
//  - the documents it builds on: the documents of its lines' source lines (the order a receipt
//    executes, the sale a return returns), the documents a payment or receipt settles, the
//    count a loss or surplus report was made from;
//  - the stock row of each goods item in each warehouse its lines move (the receiving warehouse
//    of a transfer too), exclusively: a line going out is costed from it, a line coming in below
//    zero fills its shortage, so what a line moves depends on what the row holds; and the goods'
//    rows as a whole shared, so that no correction of the order costs them again meanwhile;
//  - shared: the master tables it names (goods, warehouses, units, partners, employees,
//    departments, subjects), which a delete there takes exclusively.
#include "core/db/ActionLocks.h"
#include "core/db/DocTypes.h"

namespace kalmor {

// Adds the document's locks to the set, the same whether the action posts or takes back. False
// when the look-up of the source documents failed (message shown). Nothing is read on SQLite,
// which needs no locks.
bool AddDocumentLocks(LockSet &locks, const Document &doc);

// A stored audited document that an action takes out of the order of posting (un-audit, delete,
// a save over it): every line after it in any warehouse of its goods may be costed again, so the
// action holds every stock row of those goods.
void AddCorrectionLocks(LockSet &locks, const Document &stored);

// Whether the posting is the first to read the document's stock rows, so that a save may take
// their locks just before it posts (LockSet::takeStockRows): a new document whose every line
// that moves stock brings goods in. Its checks have no stored posting to take back and no goods
// going out to find in stock; a check that read stock rows for such a document would have to
// take their locks itself.
bool PostingReadsStockFirst(const Document &doc);

}  // namespace kalmor
