#include "core/books/DocumentStore.h"

#include "core/books/BookPosting.h"
#include "core/books/DocClaims.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/books/DocLocks.h"
#include "core/books/DocMasterRefs.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocRefusals.h"
#include "core/books/DocRows.h"
#include "core/books/NewDocRows.h"
#include "core/books/NewLineCosts.h"
#include "core/lines/LineRules.h"
#include "core/db/MessageHook.h"
#include "core/db/Money.h"
#include "core/books/OrderExecution.h"
#include "core/books/PartnerLedger.h"
#include "core/books/PriceAdjust.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/books/Settlement.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"
#include "core/books/StockPosting.h"
#include "core/books/StoreChecks.h"

#include <QHash>
#include <algorithm>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

StoreResult result(StoreResult::Status s, qint64 id = 0)
{
    StoreResult r;
    r.status = s;
    r.id = id;
    if (s == StoreResult::Conflict)
        r.refusal = Refusal::message(DocChangedMessage());
    return r;
}

StoreResult refused(const Refusal &why)
{
    StoreResult r;
    r.status = why.failed ? StoreResult::Failed : StoreResult::Refused;
    r.refusal = why;
    return r;
}


void applyTotals(Document &doc)
{
    const int djlb = doc.header.DJLB;
    if (IsTradeDoc(djlb))
        SetTotalsWithPayment(doc);
    else if (djlb == DJLB::Payment || djlb == DJLB::Receipt)
        SumLinesToHeaderJE(doc);
    else if (djlb == DJLB::OtherIncome || djlb == DJLB::GeneralExpense)
        SumLineAmountsToHeaderJE(doc);
    else if (djlb == DJLB::Loss || djlb == DJLB::Surplus)
        doc.header.JE = doc.header.YJSJE = doc.header.WJSJE = doc.header.BCJSJE = 0;  // no total of their own
    else if (djlb >= 1 && djlb <= 19 && djlb != DJLB::StockCount)  // a count has no total
        SetTotalsNoPayment(doc);
}

void fillNewHeader(DocHeader &h)
{
    if (h.GUID.isEmpty())
        h.GUID = NewGUIDString();
    if (!h.DJRQ.isValid())
        h.DJRQ = QDate::currentDate();
    if (!h.ZDSJ.isValid())
        h.ZDSJ = QDateTime::currentDateTime();
    if (h.ZDRID == 0)
        h.ZDRID = CurCZYID;
}

// Whether a line of the document takes its cost amount from stock when it is applied.
bool costsFromStock(const Document &doc)
{
    for (const DocLine &l : doc.lines)
        if (LineRulesFor(l.DJLB).cost == LineCost::FromStock || (StockSign(l.DJLB) > 0 && l.sl() < 0))
            return true;  // a line of negative quantity coming in goes out of stock
    return false;
}

// Whether applying or estimating rewrites more of the lines than their cost: the price and
// amounts of lines priced at their cost, the stock values a price adjustment reads anew.
bool rewritesLines(const Document &doc, bool applied)
{
    if (doc.header.DJLB == DJLB::PriceAdjust)
        return applied;
    for (const DocLine &l : doc.lines)
        if (LineRulesFor(l.DJLB).amountsFromCost)
            return true;
    return false;
}

// The cost amounts as the postings left them on the stored lines: as applying them left them
// where it went through every line of the document, else read.
bool readLineCosts(Document &doc, const WrittenLinesScope &written)
{
    if (const std::optional<QHash<qint64, double>> applied = written.appliedCosts()) {
        const bool all = std::all_of(doc.lines.cbegin(), doc.lines.cend(),
                                     [&](const DocLine &l) { return applied->contains(l.ID); });
        if (all) {
            for (DocLine &l : doc.lines)
                l.CBJE = applied->value(l.ID);
            return true;
        }
    }
    bool ok = false;
    QHash<qint64, double> cost;
    for (const SqlRows::Row r : SqlRowsOf(u"SELECT ID, CBJE FROM DJL WHERE ZDBH=?"_s, {doc.header.ZDBH}, &ok))
        cost.insert(r.value(0).toLongLong(), Num(r.value(1)));
    if (!ok)
        return false;
    for (DocLine &l : doc.lines)
        l.CBJE = cost.value(l.ID, l.CBJE);
    return true;
}

// What the running action knows of a document it posts beyond its stored header, from the rows
// it has just written: each known fact spares a statement.
struct Written {
    bool fresh = false;    // inserted by this action: nothing was posted for it before
    bool sources = true;   // some line names a source line (whose counter the posting moves)

    static Written from(const Document &doc, bool fresh)
    {
        Written w;
        w.fresh = fresh;
        w.sources = std::any_of(doc.lines.cbegin(), doc.lines.cend(), [](const DocLine &l) { return l.YDID != 0; });
        return w;
    }
};

// The settlement tracking and the partner's balance of a trade document: both read the
// document's sums, which neither changes, so they are read once.
bool settleAndCharge(qint64 id, int direction, bool fresh)
{
    const DocAmountsScope once;
    return PostSettlementTrack(id, direction, fresh) && PostPartnerLedger(id, direction);
}

// Whether postDocument posts the category's lines to stock (PostStock).
bool postsStock(int djlb) { return TakesPostingPlace(djlb); }

// The postings of a category, in their order (1 applies, 0 reverses), for the document whose
// header is at hand as stored: read, or just written by the running action.
bool postDocument(const DocHeader &header, int djlb, int direction, const Written &w = {})
{
    const qint64 id = header.ID;
    const PostingHeaderScope scope(header);
    switch (djlb) {
    case 1: case 4:
        return PostOrderDeposit(id, direction);
    case 2: case 5:
        return PostStock(id, direction) && (!w.sources || UpdateSourceSHSL(id, direction))
            && settleAndCharge(id, direction, w.fresh);
    case 3: case 6:
        return PostStock(id, direction) && (!w.sources || UpdateSourceTHSL(id, direction))
            && settleAndCharge(id, direction, w.fresh);
    case 7: case 8: case 9: case 10: case 11: case 13: case 14: case 19:
        return PostStock(id, direction);
    case 15: case 16:
        return PostSettlementToDocs(id, direction) && PostSettlementToTracks(id, direction)
            && PostSettlementToLedger(id, direction);
    case 17: case 18:
        return PostPartnerLedger(id, direction);
    default:
        return true;  // stock counts and anything else post nothing
    }
}

// Conflicts, refusals and failures leave through here: the guard rolls the action back.
struct Action {
    // Every statement of an action goes through the SQL helpers: its BEGIN goes with its first.
    Transaction tr{Transaction::Begin::WithFirstStatement};
    StoreResult finish(StoreResult r)
    {
        if (r.status == StoreResult::Done && !tr.commit())
            r.status = StoreResult::Failed;
        else if (r.status != StoreResult::Done)
            tr.rollback();
        return r;
    }
};

// The locks of a stored document as it is now (for an audit, un-audit or delete, and for a save
// over it). False after a failed statement; *gone when there is no such document.
bool lockStored(qint64 id, LockSet &locks, std::optional<Document> &stored, bool *gone)
{
    bool ok = false;
    stored = ReadDocument(id, &ok);
    *gone = ok && !stored;
    return stored && AddDocumentLocks(locks, *stored);
}

// After the locks: the document read again must need no more than was locked. Another
// workstation may have changed it between the first read and the locks; then the action runs
// again from the start (as after any clash) and locks what the document holds now.
bool stillCovered(const LockSet &locks, const Document &now)
{
    LockSet needed;
    if (!AddDocumentLocks(needed, now))
        return false;
    if (locks.covers(needed))
        return true;
    NoteActionClash();
    return false;
}

// Audit, un-audit and delete of a stored document: lock it, claim its audited flag (audit needs
// it off, un-audit on, delete takes either), reverse what is posted, run the checks, then post or
// delete. What was posted is known from the claim alone: the flag the conditional update found
// is the state the posting reverses, whatever an earlier read saw.
StoreResult changeStored(qint64 id, StoreAction action, std::optional<qint64> version)
{
    Action a;
    if (!a.tr.ok())
        return result(StoreResult::Failed);
    DeferWritesToCommit();  // as a save's
    LockSet locks;
    const HeldLocksScope held(locks);
    if (ActionLocksNeeded()) {
        std::optional<Document> first;
        bool gone = false;
        if (!lockStored(id, locks, first, &gone))
            return a.finish(result(gone ? StoreResult::Conflict : StoreResult::Failed, id));
        // Taking an audited document out of the order costs again what came after it, in any
        // warehouse of its goods.
        if (action != StoreAction::Audit && first->header.SH)
            AddCorrectionLocks(locks, *first);
        if (!locks.take())
            return a.finish(result(StoreResult::Failed, id));
    }
    ReadSettingsAhead();  // for the checks, with the claim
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
        return a.finish(result(n < 0 ? StoreResult::Failed : StoreResult::Conflict, id));
    // The lines as they are now are the ones posted: judge those.
    bool ok = false;
    const std::optional<Document> stored = ReadDocument(id, &ok);
    if (!stored)
        return a.finish(result(ok ? StoreResult::Conflict : StoreResult::Failed, id));
    if (ActionLocksNeeded() && !stillCovered(locks, *stored))
        return a.finish(result(StoreResult::Failed, id));
    const int djlb = stored->header.DJLB;
    // An audit's lines take its place before they post; a reversal reads the place it gives up
    // from its lines, which leave the order once it has run.
    if (action == StoreAction::Audit && TakesPostingPlace(djlb) && !PlaceLines(stored->header.ZDBH, shxh))
        return a.finish(result(StoreResult::Failed, id));
    if (wasAudited && !postDocument(stored->header, djlb, 0, Written::from(*stored, false)))
        return a.finish(result(StoreResult::Failed, id));
    if (action == StoreAction::Unaudit && TakesPostingPlace(djlb) && !PlaceLines(stored->header.ZDBH, 0))
        return a.finish(result(StoreResult::Failed, id));
    const Refusal why = RunStoreChecks({action, *stored, action == StoreAction::Audit, wasAudited});
    if (why.refused())
        return a.finish(refused(why));
    bool done = true;
    if (action == StoreAction::Audit)
        done = postDocument(stored->header, djlb, 1, Written::from(*stored, false)) && ClaimAudited(id, false, true) == 1;
    else if (action == StoreAction::Remove)
        done = DeleteDocLinks(id) && ExecSQLText(u"DELETE FROM DJ WHERE ID=?"_s, {id});
    return a.finish(result(done ? StoreResult::Done : StoreResult::Failed, id));
}

// Whether the document's lines or money rows are all new (a copy may carry stored IDs).
bool allRowsNew(const Document &doc)
{
    return std::all_of(doc.lines.cbegin(), doc.lines.cend(), [](const DocLine &l) { return l.ID == 0; })
        && std::all_of(doc.moneyRows.cbegin(), doc.moneyRows.cend(), [](const MoneyRow &m) { return m.ID == 0; });
}

// A new document's header and lines take the IDs drawn for them (its money rows take theirs as
// they go in), its lines their costs: the lines as they will be stored, for the posting. None
// when something was not drawn (no sequence to draw from): the document is then as it was, and
// its rows go in the way that reads their IDs back.
std::optional<QList<books::PostedLine>> takeDrawnRows(Document &work, NewRowsAhead &drawn, NewLineCosts &costs)
{
    drawn.take(work);
    const qsizetype money = MoneyCategory(work.header.DJLB) != 0 ? work.moneyRows.size() : 0;
    if (drawn.headerId() <= 0 || drawn.lineIds().size() != work.lines.size() || drawn.moneyIds().size() < money
        || work.header.SHXH <= 0)
        return std::nullopt;
    if (costsFromStock(work))
        costs.fill(work);
    work.header.ID = drawn.headerId();
    for (qsizetype i = 0; i < work.lines.size(); ++i)
        work.lines[i].ID = drawn.lineIds().at(i);
    std::optional<QList<books::PostedLine>> lines = costs.storedLines(work);
    if (!lines) {
        work.header.ID = 0;
        for (DocLine &l : work.lines)
            l.ID = 0;
    }
    return lines;
}

// One attempt of a save (the runner repeats it from the caller's document after a clash).
// `rowsBlind`: a new document may write its rows under IDs drawn beforehand without waiting for
// their inserts' answers (the first attempt of an action of its own; after a clash the rows go in
// as before, renewing a number another header holds).
StoreResult saveOnce(Document &doc, bool asAuditor, bool asLoaded, bool rowsBlind)
{
    Action a;
    if (!a.tr.ok())
        return result(StoreResult::Failed);
    // The writes wait and go with the statement that next reads, the last with the COMMIT: the
    // action's round trips are its reads (the locks go with the first check's).
    DeferWritesToCommit();
    Document work = doc;
    const QString shownNumber = work.header.DJBH;
    // A new document's numbers are asked for now: the answer comes while the first trip is on its
    // way, and waits for the checks to pass.
    std::optional<NumbersAhead> numbers;
    if (work.header.ID == 0)
        numbers.emplace(work);
    StoreResult r;
    // Each line's kind as stored: the checks see its direction, and how a new document goes in
    // depends on it.
    for (DocLine &l : work.lines)
        if (l.DJLB == 0)
            l.DJLB = work.header.DJLB;
    // A new document posted at once, on PostgreSQL, goes in two round trips: its locks (the stock
    // rows' with them), its checks' reads, what it posts from (its stock rows, its goods' unit
    // ratios) and the IDs of its rows; then its rows under those IDs, their costs worked out, and
    // the posting's writes with the COMMIT. Nothing the rows' inserts give back is waited for: a
    // number another header took meanwhile fails the header's insert, and the action runs again
    // the way that renews it.
    const bool direct = rowsBlind && ActionLocksNeeded() && work.header.ID == 0 && asAuditor
        && postsStock(work.header.DJLB) && !rewritesLines(work, true) && allRowsNew(work);
    std::optional<UniqueClashScope> numberTaken;
    if (direct)
        numberTaken.emplace();
    LockSet locks;
    const HeldLocksScope held(locks);
    bool stockRowsLater = false;
    if (ActionLocksNeeded()) {
        // What the document names now and, over a stored one, what its stored state names (the
        // save reverses that).
        std::optional<Document> first;
        bool gone = false;
        if (work.header.ID != 0 && !lockStored(work.header.ID, locks, first, &gone))
            return a.finish(result(gone ? StoreResult::Conflict : StoreResult::Failed));
        if (first && first->header.SH)
            AddCorrectionLocks(locks, *first);
        if (!AddDocumentLocks(locks, work))
            return a.finish(result(StoreResult::Failed));
        stockRowsLater = !direct && PostingReadsStockFirst(work);
        if (!(stockRowsLater ? locks.takeAllButStockRows() : locks.take()))
            return a.finish(result(StoreResult::Failed));
    }
    // What the checks and the new rows will need goes with the first read (the locks' trip).
    ReadSettingsAhead();
    std::optional<NewRowsAhead> drawn;
    if (work.header.ID == 0)
        drawn.emplace(work, asAuditor && TakesPostingPlace(work.header.DJLB), direct ? work.lines.size() : 0);
    bool wasAudited = false;
    std::optional<KeepPlaceScope> kept;
    if (work.header.ID != 0) {
        bool ok = false;
        std::optional<DocHeader> stored;
        if (ActionLocksNeeded()) {
            const std::optional<Document> now = ReadDocument(work.header.ID, &ok);
            if (now && !stillCovered(locks, *now))
                return a.finish(result(StoreResult::Failed));
            if (now)
                stored = now->header;
        } else {
            stored = LoadHeader(work.header.ID, &ok);
        }
        if (!ok)
            return a.finish(result(StoreResult::Failed));
        if (!stored)
            return a.finish(result(StoreResult::Conflict));
        wasAudited = stored->SH;
        // Saved as audited again at its place: what came after it is costed again once.
        if (wasAudited && asAuditor)
            kept.emplace(work.header.ID);
        // Saved audited again, the document keeps its place in the order of posting; saved
        // unaudited, it leaves the order; audited by this save, it takes the next place.
        const bool places = TakesPostingPlace(stored->DJLB);
        const PlaceClaim place = wasAudited ? (asAuditor ? PlaceClaim::Keep : PlaceClaim::Clear)
                                            : (asAuditor && places ? PlaceClaim::Draw : PlaceClaim::Keep);
        qint64 shxh = 0;
        // A window's copy saves only over the version it loaded.
        const std::optional<qint64> version = asLoaded ? std::optional<qint64>(doc.header.BBH) : std::nullopt;
        const int n = ClaimForAction(work.header.ID, wasAudited, place, &shxh, version);
        if (n <= 0)
            return a.finish(result(n < 0 ? StoreResult::Failed : StoreResult::Conflict));
        work.header.SHXH = shxh;  // the lines written below carry it
        work.header.BBH = stored->BBH + 1;
        if (wasAudited && !postDocument(*stored, stored->DJLB, 0))
            return a.finish(result(StoreResult::Failed));
        work.header.ZDBH = stored->ZDBH;  // a stored document keeps its link key
    } else {
        fillNewHeader(work.header);
        // The single writer of SQLite draws its numbers now, the checks seeing them; PostgreSQL
        // draws from its counter once the checks passed.
        bool exhausted = false;
        if (!ActionLocksNeeded() && !EnsureUniqueDocNumbers(work, nullptr, QDate::currentDate(), &exhausted)) {
            StoreResult refused = result(exhausted ? StoreResult::Refused : StoreResult::Failed);
            if (exhausted)
                refused.refusal = Refusal::message(NumbersExhaustedMessage());
            return a.finish(refused);
        }
    }
    for (DocLine &l : work.lines) {
        l.ZDBH = work.header.ZDBH;
        // Goods coming in at their price cost their discounted amount, whatever the caller says.
        if (LineRulesFor(l.DJLB).cost == LineCost::Discounted)
            l.CBJE = Round2(l.ZHJE != 0 ? l.ZHJE : l.je());
    }
    applyTotals(work);
    work.header.SH = asAuditor;
    // A new document posted at once costs its lines before they are written, from the stock rows
    // read with the checks (held since the locks): they go in with their costs, and the posting
    // has none to write back.
    const bool isNew = work.header.ID == 0;
    const bool postsNewLines = isNew && asAuditor && postsStock(work.header.DJLB);
    std::optional<NewLineCosts> lineCosts;
    if (direct || (postsNewLines && !stockRowsLater && costsFromStock(work) && !rewritesLines(work, true)))
        lineCosts.emplace(work);
    Refusal why = CheckMasterReferences(work);
    if (!why.refused())
        why = RefuseTakenLineDropped(work);
    if (!why.refused())
        why = RunStoreChecks({StoreAction::Save, work, asAuditor, wasAudited});
    if (why.refused())
        return a.finish(refused(why));
    if (work.header.ID == 0 && ActionLocksNeeded()) {
        bool exhausted = false;
        if (!DrawDocNumbers(work, nullptr, QDate::currentDate(), &exhausted, true, numbers ? &*numbers : nullptr)) {
            StoreResult refused = result(exhausted ? StoreResult::Refused : StoreResult::Failed);
            if (exhausted)
                refused.refusal = Refusal::message(NumbersExhaustedMessage());
            return a.finish(refused);
        }
    }
    if (isNew)
        work.header.SHXH = 0;  // drawn ahead, or by the insert, when the save posts it
    // Under the IDs drawn for them the rows go in with the writes, and the posting reads its lines
    // as they will be stored.
    std::optional<QList<books::PostedLine>> directLines;
    if (direct)
        directLines = takeDrawnRows(work, *drawn, *lineCosts);
    else if (lineCosts)
        lineCosts->fill(work);
    bool stale = false;
    // A new document posted at once: its lines come back from their insert as the posting reads
    // them, so it need not read them again.
    QList<SqlRows> storedLines;
    const QString returning = postsNewLines ? StockLineColumnsSql(u"DJL"_s) : QString();
    // What the posting reads first goes with the rows' inserts (a new document's, in their trip):
    // the document's sums, which the partner's balance reads and its postings leave as written;
    // the stock rows' locks of a new document that only brings goods in, taken just before the
    // posting reads them; and a new document's stock rows.
    const auto withRows = [&] {
        if (asAuditor && IsTradeDoc(work.header.DJLB) && !rewritesLines(work, true)) {
            if (isNew)
                KnowNewDocAmounts(work);
            else
                ReadDocAmountsAhead(work.header.ZDBH, work.header.DJLB, u"JSHJ"_s);
        }
        if (asAuditor && stockRowsLater && !locks.takeStockRows())
            return false;
        if (postsNewLines && !lineCosts)
            books::ReadStockRowsAhead(work);
        return true;
    };
    if (directLines && asAuditor && IsTradeDoc(work.header.DJLB))
        KnowNewDocAmounts(work);
    const bool written = directLines ? InsertDrawnRows(work, drawn->moneyIds())
                       : isNew ? WriteNewDocument(work, asAuditor && TakesPostingPlace(work.header.DJLB), *drawn,
                                                  returning, &storedLines, &stale, withRows)
                               : UpdateHeader(work.header) && WriteLines(work, &stale, false)
                                     && WriteMoneyRows(work, &stale, false) && withRows();
    if (!written)
        return a.finish(result(stale ? StoreResult::Conflict : StoreResult::Failed));
    // Rows under IDs drawn for them need no answer: the server writes them while the posting
    // works out its writes.
    if (directLines && asAuditor)
        ShipDeferredWrites();
    // The header just written is the stored one the postings read.
    const WrittenLinesScope linesAtHand = directLines ? WrittenLinesScope(work.header.ID, *directLines)
                                                      : WrittenLinesScope(postsNewLines ? work.header.ID : 0, storedLines);
    if (asAuditor && (!postDocument(work.header, work.header.DJLB, 1, Written::from(work, isNew)) || !ClaimAudit(work.header.ID, isNew)))
        return a.finish(result(StoreResult::Failed));
    if (costsFromStock(work)) {
        // Applying fixed the costs taken from stock; an unapplied document shows an estimate.
        if ((!asAuditor && !EstimateLineCosts(work.header.ID)) || (!rewritesLines(work, asAuditor) && !readLineCosts(work, linesAtHand)))
            return a.finish(result(StoreResult::Failed));
    }
    if (rewritesLines(work, asAuditor)) {
        bool ok = false;
        std::optional<Document> stored = ReadDocument(work.header.ID, &ok);
        if (!stored)
            return a.finish(result(StoreResult::Failed));
        work = *stored;
    }
    if (!shownNumber.isEmpty() && work.header.DJBH != shownNumber && doc.header.ID == 0)
        r.notices << RenumberedNotice(shownNumber, work.header.DJBH);
    r.status = StoreResult::Done;
    r.id = work.header.ID;
    r = a.finish(r);
    if (r.ok())
        doc = work;
    return r;
}

StoreResult runChanged(qint64 id, StoreAction action, qint64 loadedVersion)
{
    const std::optional<qint64> version = loadedVersion >= 0 ? std::optional<qint64>(loadedVersion) : std::nullopt;
    const StoreResult r =
        RunAction([&] { return changeStored(id, action, version); }, [id] { return result(StoreResult::Failed, id); });
    ForgetGoodsToHold();
    return r;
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
    return !header || postDocument(*header, djlb, direction);
}

StoreResult DocumentStore::save(Document &doc, bool asAuditor, bool asLoaded)
{
    // Within another action, a clash runs that one again from its start: the rows go in as they
    // always did.
    const bool ownAction = !detail::ActionRunning();
    int attempt = 0;
    const StoreResult r = RunAction([&] { return saveOnce(doc, asAuditor, asLoaded, ownAction && attempt++ == 0); },
                                    [] { return result(StoreResult::Failed); });
    ForgetGoodsToHold();
    return r;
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
