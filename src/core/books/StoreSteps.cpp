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
    if (r.status == StoreResult::Done && !tr.commit())
        r.status = StoreResult::Failed;
    else if (r.status != StoreResult::Done)
        tr.rollback();
    return r;
}

Trip &StoreTransaction::deferWrites()
{
    DeferWritesToCommit();
    Trip *trip = RunningTrip();
    return trip ? *trip : m_idle;
}

bool LockStoredDocument(qint64 id, LockSet &locks, std::optional<Document> &stored, bool *gone)
{
    bool ok = false;
    stored = ReadDocument(id, &ok);
    *gone = ok && !stored;
    return stored && AddDocumentLocks(locks, *stored);
}

bool LocksStillCover(const LockSet &locks, const Document &now)
{
    LockSet needed;
    if (!AddDocumentLocks(needed, now))
        return false;
    if (locks.covers(needed))
        return true;
    NoteActionClash();
    return false;
}

}  // namespace kalmor
