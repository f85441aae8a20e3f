#include "core/books/DocumentStore.h"

#include "core/books/DocClaims.h"
#include "core/books/DocLocks.h"
#include "core/books/DocPostings.h"
#include "core/books/DocRows.h"
#include "core/books/DocumentSave.h"
#include "core/books/OrderExecution.h"
#include "core/books/StoreChecks.h"
#include "core/books/StoreSteps.h"
#include "core/access/Settings.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Audit, un-audit and delete of a stored document: lock it, claim its audited flag (audit needs
// it off, un-audit on, delete takes either), reverse what is posted, run the checks, then post or
// delete. What was posted is known from the claim alone: the flag the conditional update found
// is the state the posting reverses, whatever an earlier read saw.
// The action's locks hold the goods an earlier attempt found it must hold whole.
StoreResult changeStored(Action &act, qint64 id, StoreAction action, std::optional<qint64> version)
{
    StoreTransaction a(act);
    if (!a.ok())
        return StoreOutcome(StoreResult::Failed);
    Trip &trip = a.deferWrites();  // as a save's
    LockSet &locks = act.locks();
    StockRun run(&act.held());
    if (ActionLocksNeeded()) {
        std::optional<Document> first;
        bool gone = false;
        if (!LockStoredDocument(id, locks, first, &gone))
            return a.finish(StoreOutcome(gone ? StoreResult::Conflict : StoreResult::Failed, id));
        // Taking an audited document out of the order costs again what came after it, in any
        // warehouse of its goods.
        if (action != StoreAction::Audit && first->header.SH)
            AddCorrectionLocks(locks, *first);
        if (!locks.take())
            return a.finish(StoreOutcome(StoreResult::Failed, id));
    }
    ReadSettingsAhead(trip);  // for the checks, with the claim
    bool wasAudited = action != StoreAction::Audit;
    // Locks the row for the rest of the action. An audit takes the document's place at the end of
    // the order of posting now that it holds its locks; an un-audit or delete gives it up.
    const PlaceClaim place = action == StoreAction::Audit ? PlaceClaim::Draw : PlaceClaim::Clear;
    qint64 shxh = 0;
    int n = ClaimForAction(id, wasAudited, place, &shxh, version);
    if (n == 0 && action == StoreAction::Remove) {
        wasAudited = false;
        n = ClaimForAction(id, false, place, &shxh, version);
    }
    if (n <= 0)
        return a.finish(StoreOutcome(n < 0 ? StoreResult::Failed : StoreResult::Conflict, id));
    // The lines as they are now are the ones posted: judge those.
    bool ok = false;
    const std::optional<Document> stored = ReadDocument(id, &ok);
    if (!stored)
        return a.finish(StoreOutcome(ok ? StoreResult::Conflict : StoreResult::Failed, id));
    if (ActionLocksNeeded() && !LocksStillCover(act, *stored))
        return a.finish(StoreOutcome(StoreResult::Failed, id));
    const int djlb = stored->header.DJLB;
    // An audit's lines take its place before they post; a reversal reads the place it gives up
    // from its lines, which leave the order once it has run.
    if (action == StoreAction::Audit && TakesPostingPlace(djlb) && !PlaceLines(stored->header.ZDBH, shxh))
        return a.finish(StoreOutcome(StoreResult::Failed, id));
    if (wasAudited && !PostDocument(stored->header, djlb, 0, run, PostingFacts::from(*stored, false)))
        return a.finish(StoreOutcome(StoreResult::Failed, id));
    if (action == StoreAction::Unaudit && TakesPostingPlace(djlb) && !PlaceLines(stored->header.ZDBH, 0))
        return a.finish(StoreOutcome(StoreResult::Failed, id));
    const Refusal why = RunStoreChecks({action, *stored, action == StoreAction::Audit, wasAudited});
    if (why.refused())
        return a.finish(RefusedOutcome(why));
    bool done = true;
    if (action == StoreAction::Audit)
        done = PostDocument(stored->header, djlb, 1, run, PostingFacts::from(*stored, false)) && ClaimAudited(id, false, true) == 1;
    else if (action == StoreAction::Remove)
        done = DeleteDocLinks(id) && ExecSQLText(u"DELETE FROM DJ WHERE ID=?"_s, {id});
    // Last, in the one order of every action: what no lock of this one covers.
    done = done && run.last.write();
    return a.finish(StoreOutcome(done ? StoreResult::Done : StoreResult::Failed, id));
}

StoreResult runChanged(qint64 id, StoreAction action, qint64 loadedVersion)
{
    const std::optional<qint64> version = loadedVersion >= 0 ? std::optional<qint64>(loadedVersion) : std::nullopt;
    return RunAction([&](Action &act) { return changeStored(act, id, action, version); },
                     [id] { return StoreOutcome(StoreResult::Failed, id); });
}

}  // namespace

QString DocChangedMessage() { return u"单据已被其他用户修改或删除，请重新打开后再操作。"_s; }

std::optional<Document> DocumentStore::load(qint64 id) { return ReadDocument(id); }

std::optional<Document> DocumentStore::load(int djlb, const QString &djbh)
{
    bool ok = false;
    const QVariant id = SqlScalar(u"SELECT MAX(ID) FROM DJ WHERE DJBH=? AND +DJLB=? AND DJLB BETWEEN 1 AND 19"_s, {djbh, djlb}, &ok);
    if (!ok || id.isNull())
        return std::nullopt;
    return ReadDocument(id.toLongLong());
}


bool DocumentStore::post(qint64 id, int djlb, int direction)
{
    bool ok = false;
    const std::optional<DocHeader> header = LoadHeader(id, &ok);
    if (!ok)
        return false;
    StockRun run;
    return !header || (PostDocument(*header, djlb, direction, run) && run.last.write());
}

StoreResult DocumentStore::save(Document &doc, bool asAuditor, bool asLoaded)
{
    return RunAction([&](Action &act) { return SaveOnce(act, doc, asAuditor, asLoaded); },
                     [] { return StoreOutcome(StoreResult::Failed); });
}

StoreResult DocumentStore::audit(qint64 id, qint64 loadedVersion)
{
    return runChanged(id, StoreAction::Audit, loadedVersion);
}

StoreResult DocumentStore::unaudit(qint64 id, qint64 loadedVersion)
{
    return runChanged(id, StoreAction::Unaudit, loadedVersion);
}

StoreResult DocumentStore::remove(qint64 id, qint64 loadedVersion)
{
    return runChanged(id, StoreAction::Remove, loadedVersion);
}

}  // namespace kalmor
