#pragma once
// What the document store's actions have in common (DocumentStore, DocumentSave): the transaction
// of one attempt, how it ends, the locks of a stored document.
#include "core/books/DocumentStore.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/StatementBatch.h"

#include <optional>

namespace kalmor {

// The result of an action ending with `s`; a Conflict says DocChangedMessage.
StoreResult StoreOutcome(StoreResult::Status s, qint64 id = 0);
// A check refused (Refused), or failed (Failed).
StoreResult RefusedOutcome(const Refusal &why);

// The transaction of one attempt of an action. Conflicts, refusals and failures leave through
// finish: the guard rolls the action back.
struct StoreTransaction {
    // Every statement of an action goes through the SQL helpers: its BEGIN goes with its first.
    Transaction tr{Transaction::Begin::WithFirstStatement};
    StoreResult finish(StoreResult r);
    // The writes wait and go with the statement that next reads, the last with the COMMIT: the
    // action's round trips are its reads. Its steps send what they will read with them through
    // the trip returned: the transaction's, or the one of the action it runs within.
    Trip &deferWrites();

private:
    Trip m_idle;  // no transaction to wait in: nothing goes ahead, every read is made when needed
};

// A step of an action: nothing when it went through, else what the action ends with.
using StoreStop = std::optional<StoreResult>;

// The locks of a stored document as it is now (for an audit, un-audit or delete, and for a save
// over it). False after a failed statement; *gone when there is no such document.
bool LockStoredDocument(qint64 id, LockSet &locks, std::optional<Document> &stored, bool *gone);

// After the locks: the document read again must need no more than was locked. Another
// workstation may have changed it between the first read and the locks; then the action runs
// again from the start (as after any clash) and locks what the document holds now.
bool LocksStillCover(const LockSet &locks, const Document &now);

}  // namespace kalmor
