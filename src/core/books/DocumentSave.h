#pragma once
// The save of a document (DocumentStore::save), one attempt of it, in its steps: locks, the stored
// document claimed and reversed or a new one numbered, the checks, the rows written, the
// posting, the lines as stored.
#include "core/books/DocumentStore.h"

#include <QSet>

namespace kalmor {

// One attempt of a save (the runner repeats it from the caller's document after a clash).
// `rowsBlind`: a new document may write its rows under IDs drawn beforehand without waiting for
// their inserts' answers (the first attempt of an action of its own; after a clash the rows go in
// as before, renewing a number another header holds). `wholeGoods`: the goods an earlier attempt
// found it must hold whole, kept by the runner across attempts.
StoreResult SaveOnce(Document &doc, bool asAuditor, bool asLoaded, bool rowsBlind, QSet<qint64> &wholeGoods);

}  // namespace kalmor
