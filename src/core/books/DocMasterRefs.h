#pragma once
// A document names master records by their IDs: its partner, warehouses, department and handling
// employee, its lines' goods, warehouses, units and subjects, its money rows' accounts. A window
// may hold a document for a long time while another window deletes one of them (nothing stored
// used it yet, so the delete was allowed); the store then refuses the document instead of
// writing lines, stock and balances of records that are gone.
#include "core/db/DocTypes.h"

namespace kalmor {

// The first record the document names that no longer exists: the header's first, then the
// lines' in their order, then the money rows'. One statement for the whole document.
Refusal CheckMasterReferences(const Document &doc);

}  // namespace kalmor
