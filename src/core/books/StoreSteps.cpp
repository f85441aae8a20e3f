/*
 * Builds the results of store actions, ends their transaction and gathers the locks a stored
 * document needs.
 */
#include "core/books/StoreSteps.h"

#include "core/books/DocLocks.h"
#include "core/books/DocRows.h"

namespace kalmor {

StoreResult StoreOutcome(StoreResult::Status s, qint64 id)
{
    StoreResult r;
    r.status = s;
    r.id = id;
    if (s == StoreResult::Conflict)
        r.refusal = Refusal::message(DocChangedMessage());
    return r;
}

StoreResult RefusedOutcome(const Refusal &why)
{
    StoreResult r;
    r.status = why.failed ? StoreResult::Failed : StoreResult::Refused;
    r.refusal = why;
    return r;
}

StoreResult StoreTransaction::finish(StoreResult r)
{
    // Done stands only if the commit succeeds. A failed commit turns it into Failed without a
    // rollback call here.
    if (r.status == StoreResult::Done && !action.commit())
        r.status = StoreResult::Failed;
    else if (r.status != StoreResult::Done)
        action.rollback();
    return r;
}

bool LockStoredDocument(qint64 id, LockSet &locks, std::optional<Document> &stored, bool *gone)
{
    bool ok = false;
    stored = ReadDocument(id, &ok);
    *gone = ok && !stored;
    // A failed read and a missing document both return false; gone tells them apart.
    return stored && AddDocumentLocks(locks, *stored);
}

bool LocksStillCover(Action &action, const Document &now)
{
    LockSet needed;
    // Failing to work out the locks returns false without a clash, so only outgrown locks ask for
    // another run.
    if (!AddDocumentLocks(needed, now))
        return false;
    if (action.locks().covers(needed))
        return true;
    action.clash();
    return false;
}

}  // namespace kalmor
