#pragma once
// What the document store's actions have in common (DocumentStore, DocumentSave): the transaction
// of one attempt, how it ends, the locks of a stored document.
#include "core/books/DocumentStore.h"
#include "core/db/Action.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/StatementBatch.h"

#include <optional>

namespace kalmor {

// The result of an action ending with `s`; a Conflict says DocChangedMessage.
StoreResult StoreOutcome(StoreResult::Status s, qint64 id = 0);
// A check refused (Refused), or failed (Failed).
StoreResult RefusedOutcome(const Refusal &why);

// The transaction of one attempt of an action, begun on its Action. Conflicts, refusals and
// failures leave through finish: the action is rolled back.
struct StoreTransaction {
    // Every statement of an action goes through the SQL helpers: its BEGIN goes with its first.
    explicit StoreTransaction(Action &a) : action(a) { a.begin(Action::Begin::WithFirstStatement); }
    Action &action;
    bool ok() const { return action.began(); }
    StoreResult finish(StoreResult r);
    // The writes wait and go with the statement that next reads, the last with the COMMIT: the
    // action's round trips are its reads. Its steps send what they will read with them through
    // the trip returned: the action's, or the one of the action it runs within.
    Trip &deferWrites() { return action.deferWrites(); }
};

// A step of an action: nothing when it went through, else what the action ends with.
using StoreStop = std::optional<StoreResult>;

// The locks of a stored document as it is now (for an audit, un-audit or delete, and for a save
// over it). False after a failed statement; *gone when there is no such document.
bool LockStoredDocument(qint64 id, LockSet &locks, std::optional<Document> &stored, bool *gone);

// After the locks: the document read again must need no more than the action locked. Another
// workstation may have changed it between the first read and the locks; then the action clashes:
// it runs again from the start and locks what the document holds now.
bool LocksStillCover(Action &action, const Document &now);

}  // namespace kalmor
