#pragma once
// The checks the document store runs before an action changes anything: those of every category
// (core/books/DocRefusals.h), installed before the first action runs and kept for the life of the
// process, then those added besides (DocumentStore::addCheck), which clearChecks takes back.
#include "core/books/DocumentStore.h"

namespace kalmor {

// The first refusal of the checks of the document's category and the action; none when all pass.
Refusal RunStoreChecks(const StoreContext &ctx);

}  // namespace kalmor
