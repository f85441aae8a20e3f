#pragma once
// The save of a document (DocumentStore::save), one attempt of it, in its steps: locks, the stored
// document claimed and reversed or a new one numbered, the checks, the rows written, the
// posting, the lines as stored.
#include "core/books/DocumentStore.h"

namespace kalmor {

class Action;

// One attempt of a save (the runner repeats it from the caller's document after a clash), on its
// action: its locks hold the goods an earlier attempt found it must hold whole. On the first
// attempt of an action of its own a new document may write its rows under IDs drawn beforehand
// without waiting for their inserts' answers; after a clash (or within another action, which a
// clash runs again from its start) the rows go in as before, renewing a number another header
// holds.
StoreResult SaveOnce(Action &act, Document &doc, bool asAuditor, bool asLoaded);

}  // namespace kalmor
