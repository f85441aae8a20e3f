#include "core/books/DocumentSave.h"

#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/books/DocChecks.h"
#include "core/books/DocClaims.h"
#include "core/books/DocLocks.h"
#include "core/books/DocMasterRefs.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocPostings.h"
#include "core/books/DocRefusals.h"
#include "core/books/DocRows.h"
#include "core/books/NewDocRows.h"
#include "core/books/NewLineCosts.h"
#include "core/books/Settlement.h"
#include "core/books/StoreChecks.h"
#include "core/books/StoreSteps.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"
#include "core/lines/LineRules.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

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
bool readLineCosts(Document &doc, const StockRun &run)
{
    if (const std::optional<QHash<qint64, double>> applied = run.appliedCosts()) {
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

using Stop = StoreStop;

Stop stopWith(StoreResult::Status s) { return StoreOutcome(s); }

// A new document's numbers could not be drawn: the day's numbers ran out, or a statement failed.
Stop numbersNotDrawn(bool exhausted)
{
    StoreResult r = StoreOutcome(exhausted ? StoreResult::Refused : StoreResult::Failed);
    if (exhausted)
        r.refusal = Refusal::message(NumbersExhaustedMessage());
    return r;
}

// The document as the save works on it: each line's kind as stored (the checks see its
// direction, and how a new document goes in depends on it).
Document withLineKinds(const Document &doc)
{
    Document work = doc;
    for (DocLine &l : work.lines)
        if (l.DJLB == 0)
            l.DJLB = work.header.DJLB;
    return work;
}

// Whether a new document posted at once goes in two round trips on PostgreSQL: its locks (the
// stock rows' with them), its checks' reads, what it posts from (its stock rows, its goods' unit
// ratios) and the IDs of its rows; then its rows under those IDs, their costs worked out, and the
// posting's writes with the COMMIT. Nothing the rows' inserts give back is waited for: a number
// another header took meanwhile fails the header's insert, and the action runs again the way
// that renews it (`rowsBlind` false).
bool goesDirect(const Document &work, bool asAuditor, bool rowsBlind)
{
    return rowsBlind && ActionLocksNeeded() && work.header.ID == 0 && asAuditor && PostsStock(work.header.DJLB)
        && !rewritesLines(work, true) && allRowsNew(work);
}

// The locks of a save (PostgreSQL): what the document names now and, over a stored one, what its
// stored state names (the save reverses that). *stockRowsLater: the stock rows' locks wait for
// the posting's read of them (takeStockRows).
Stop lockForSave(const Document &work, bool direct, LockSet &locks, bool *stockRowsLater)
{
    *stockRowsLater = false;
    if (!ActionLocksNeeded())
        return std::nullopt;
    std::optional<Document> first;
    bool gone = false;
    if (work.header.ID != 0 && !LockStoredDocument(work.header.ID, locks, first, &gone))
        return stopWith(gone ? StoreResult::Conflict : StoreResult::Failed);
    if (first && first->header.SH)
        AddCorrectionLocks(locks, *first);
    if (!AddDocumentLocks(locks, work))
        return stopWith(StoreResult::Failed);
    *stockRowsLater = !direct && PostingReadsStockFirst(work);
    if (!(*stockRowsLater ? locks.takeAllButStockRows() : locks.take()))
        return stopWith(StoreResult::Failed);
    return std::nullopt;
}

// A stored document saved over: read as it is now (still within the locks), its audited flag and
// place claimed, what it posted reversed. `loadedVersion`: the version the caller's copy was
// loaded at, when the save goes only over that. Sets work's place, version and link key;
// *wasAudited tells what the claim found.
Stop claimStored(Document &work, std::optional<qint64> loadedVersion, bool asAuditor, Action &act,
                 StockRun &run, bool *wasAudited)
{
    bool ok = false;
    std::optional<DocHeader> stored;
    if (ActionLocksNeeded()) {
        const std::optional<Document> now = ReadDocument(work.header.ID, &ok);
        if (now && !LocksStillCover(act, *now))
            return stopWith(StoreResult::Failed);
        if (now)
            stored = now->header;
    } else {
        stored = LoadHeader(work.header.ID, &ok);
    }
    if (!ok)
        return stopWith(StoreResult::Failed);
    if (!stored)
        return stopWith(StoreResult::Conflict);
    *wasAudited = stored->SH;
    // Saved as audited again at its place: what came after it is costed again once.
    if (*wasAudited && asAuditor)
        run.keepPlace(work.header.ID);
    // Saved audited again, the document keeps its place in the order of posting; saved
    // unaudited, it leaves the order; audited by this save, it takes the next place.
    const bool places = TakesPostingPlace(stored->DJLB);
    const PlaceClaim place = *wasAudited ? (asAuditor ? PlaceClaim::Keep : PlaceClaim::Clear)
                                         : (asAuditor && places ? PlaceClaim::Draw : PlaceClaim::Keep);
    qint64 shxh = 0;
    const int n = ClaimForAction(work.header.ID, *wasAudited, place, &shxh, loadedVersion);
    if (n <= 0)
        return stopWith(n < 0 ? StoreResult::Failed : StoreResult::Conflict);
    work.header.SHXH = shxh;  // the lines written below carry it
    work.header.BBH = stored->BBH + 1;
    if (*wasAudited && !PostDocument(*stored, stored->DJLB, 0, run))
        return stopWith(StoreResult::Failed);
    work.header.ZDBH = stored->ZDBH;  // a stored document keeps its link key
    return std::nullopt;
}

// A new document's header filled in. The single writer of SQLite draws its numbers now, the
// checks seeing them; PostgreSQL draws from its counter once the checks passed (drawNumbers).
Stop startNew(Document &work)
{
    fillNewHeader(work.header);
    bool exhausted = false;
    if (!ActionLocksNeeded() && !EnsureUniqueDocNumbers(work, nullptr, QDate::currentDate(), &exhausted))
        return numbersNotDrawn(exhausted);
    return std::nullopt;
}

// What the save stores beside what the caller gave: the lines' link key, the discounted cost of
// goods coming in at their price (whatever the caller says), the totals, the audited flag.
void fillStoredValues(Document &work, bool asAuditor)
{
    for (DocLine &l : work.lines) {
        l.ZDBH = work.header.ZDBH;
        if (LineRulesFor(l.DJLB).cost == LineCost::Discounted)
            l.CBJE = Round2(l.ZHJE != 0 ? l.ZHJE : l.je());
    }
    applyTotals(work);
    work.header.SH = asAuditor;
}

Refusal checkSave(const Document &work, bool asAuditor, bool wasAudited)
{
    Refusal why = CheckMasterReferences(work);
    if (!why.refused())
        why = RefuseTakenLineDropped(work);
    if (!why.refused())
        why = RunStoreChecks({StoreAction::Save, work, asAuditor, wasAudited});
    return why;
}

// A new document's numbers on PostgreSQL, from the counter's answer asked for as the save began.
Stop drawNumbers(Document &work, NumbersAhead *numbers)
{
    if (work.header.ID != 0 || !ActionLocksNeeded())
        return std::nullopt;
    bool exhausted = false;
    if (!DrawDocNumbers(work, nullptr, QDate::currentDate(), &exhausted, true, numbers))
        return numbersNotDrawn(exhausted);
    return std::nullopt;
}

// How the save writes its rows and what the posting reads of them.
struct RowsWrite {
    bool isNew = false;
    bool asAuditor = false;
    bool postsNewLines = false;  // a new document posted at once: its lines come back from their insert
    bool stockRowsLater = false;  // the stock rows' locks go with the rows (lockForSave)
    NewRowsAhead *drawn = nullptr;  // a new document's IDs drawn ahead
    bool linesCosted = false;  // the new lines' costs were worked out ahead (NewLineCosts)
};

// Writes the document's rows: a new one under the IDs drawn for it (`directLines`, its lines as
// the posting reads them), or inserted, or a stored one updated. What the posting reads first
// goes with the rows' writes (a new document's, in their trip): the document's sums, which the
// partner's balance reads and its postings leave as written (*sums); the stock rows' locks of a
// new document that only brings goods in, taken just before the posting reads them; and a new
// document's stock rows (run). The lines a new document's insert gives back are handed to run.
Stop writeRows(Document &work, const RowsWrite &w, const std::optional<QList<books::PostedLine>> &directLines,
               const LockSet &locks, Trip &trip, StockRun &run, TradeAmountsAhead *sums)
{
    const bool isNew = w.isNew;
    const bool tradeSums = w.asAuditor && IsTradeDoc(work.header.DJLB) && !rewritesLines(work, true);
    if (directLines) {
        if (tradeSums)
            *sums = TradeAmountsAhead::ofWritten(work);
        if (!InsertDrawnRows(work, w.drawn->moneyIds()))
            return stopWith(StoreResult::Failed);
        // Rows under IDs drawn for them need no answer: the server writes them while the posting
        // works out its writes.
        if (w.asAuditor)
            trip.ship();
        run.linesWritten(work.header.ID, *directLines);
        return std::nullopt;
    }
    const auto withRows = [&] {
        if (tradeSums)
            *sums = isNew ? TradeAmountsAhead::ofWritten(work) : TradeAmountsAhead::readAhead(trip, work.header.ZDBH, work.header.DJLB);
        if (w.asAuditor && w.stockRowsLater && !locks.takeStockRows())
            return false;
        if (w.postsNewLines && !w.linesCosted)
            run.reads.sendStockRows(trip, work);
        return true;
    };
    bool stale = false;
    QList<SqlRows> storedLines;
    const QString returning = w.postsNewLines ? StockLineColumnsSql(u"DJL"_s) : QString();
    const bool written = isNew ? WriteNewDocument(work, w.asAuditor && TakesPostingPlace(work.header.DJLB), *w.drawn,
                                                  returning, &storedLines, &stale, withRows)
                               : UpdateHeader(work.header) && WriteLines(work, &stale, false)
                                     && WriteMoneyRows(work, &stale, false) && withRows();
    if (!written)
        return stopWith(stale ? StoreResult::Conflict : StoreResult::Failed);
    if (w.postsNewLines)
        run.linesWritten(work.header.ID, storedLines);
    return std::nullopt;
}

// The document as written posted (the header just written is the stored one the postings read)
// and its audited flag claimed.
Stop postSaved(const Document &work, bool isNew, StockRun &run, TradeAmountsAhead sums)
{
    if (!PostDocument(work.header, work.header.DJLB, 1, run, PostingFacts::from(work, isNew), std::move(sums))
        || !ClaimAudit(work.header.ID, isNew))
        return stopWith(StoreResult::Failed);
    return std::nullopt;
}

// The lines as the save leaves them stored: applying fixed the costs taken from stock (an
// unapplied document shows an estimate); a document whose lines the posting rewrote is read back.
Stop takeStoredLines(Document &work, bool asAuditor, const StockRun &run)
{
    if (costsFromStock(work)) {
        if ((!asAuditor && !EstimateLineCosts(work.header)) || (!rewritesLines(work, asAuditor) && !readLineCosts(work, run)))
            return stopWith(StoreResult::Failed);
    }
    if (rewritesLines(work, asAuditor)) {
        bool ok = false;
        std::optional<Document> stored = ReadDocument(work.header.ID, &ok);
        if (!stored)
            return stopWith(StoreResult::Failed);
        work = *stored;
    }
    return std::nullopt;
}

}  // namespace

StoreResult SaveOnce(Action &act, Document &doc, bool asAuditor, bool asLoaded)
{
    StoreTransaction a(act);
    if (!a.ok())
        return StoreOutcome(StoreResult::Failed);
    const bool rowsBlind = !act.joined() && act.attempt() == 0;
    // The locks go with the first check's read.
    Trip &trip = a.deferWrites();
    Document work = withLineKinds(doc);
    const bool isNew = work.header.ID == 0;
    // A new document's numbers are asked for now: the answer comes while the first trip is on its
    // way, and waits for the checks to pass.
    std::optional<NumbersAhead> numbers;
    if (isNew)
        numbers.emplace(work);
    const bool direct = goesDirect(work, asAuditor, rowsBlind);
    // A number another header took meanwhile fails the header's insert: run again, renewing it.
    if (direct)
        act.countUniqueViolationsAsClashes();
    LockSet &locks = act.locks();
    StockRun run(&act.held());
    RowsWrite w;
    w.isNew = isNew;
    w.asAuditor = asAuditor;
    if (const Stop s = lockForSave(work, direct, locks, &w.stockRowsLater))
        return a.finish(*s);
    // What the checks and the new rows will need goes with the first read (the locks' trip).
    ReadSettingsAhead(trip);
    std::optional<NewRowsAhead> drawn;
    if (isNew)
        drawn.emplace(work, asAuditor && TakesPostingPlace(work.header.DJLB), direct ? work.lines.size() : 0);
    w.drawn = drawn ? &*drawn : nullptr;
    bool wasAudited = false;
    // A window's copy saves only over the version it loaded.
    const std::optional<qint64> loadedVersion = asLoaded ? std::optional<qint64>(doc.header.BBH) : std::nullopt;
    if (const Stop s = isNew ? startNew(work) : claimStored(work, loadedVersion, asAuditor, act, run, &wasAudited))
        return a.finish(*s);
    fillStoredValues(work, asAuditor);
    // A new document posted at once costs its lines before they are written, from the stock rows
    // read with the checks (held since the locks): they go in with their costs, and the posting
    // has none to write back.
    w.postsNewLines = isNew && asAuditor && PostsStock(work.header.DJLB);
    std::optional<NewLineCosts> lineCosts;
    if (direct || (w.postsNewLines && !w.stockRowsLater && costsFromStock(work) && !rewritesLines(work, true)))
        lineCosts.emplace(work, run.reads, trip);
    w.linesCosted = lineCosts.has_value();
    if (const Refusal why = checkSave(work, asAuditor, wasAudited); why.refused())
        return a.finish(RefusedOutcome(why));
    if (const Stop s = drawNumbers(work, numbers ? &*numbers : nullptr))
        return a.finish(*s);
    if (isNew)
        work.header.SHXH = 0;  // drawn ahead, or by the insert, when the save posts it
    // Under the IDs drawn for them the rows go in with the writes, and the posting reads its lines
    // as they will be stored.
    std::optional<QList<books::PostedLine>> directLines;
    if (direct)
        directLines = takeDrawnRows(work, *drawn, *lineCosts);
    else if (lineCosts)
        lineCosts->fill(work);
    TradeAmountsAhead sums;
    if (const Stop s = writeRows(work, w, directLines, locks, trip, run, &sums))
        return a.finish(*s);
    if (asAuditor) {
        if (const Stop s = postSaved(work, isNew, run, std::move(sums)))
            return a.finish(*s);
    }
    // Last, in the one order of every action: what no lock of this one covers.
    if (!run.last.write())
        return a.finish(StoreOutcome(StoreResult::Failed));
    if (const Stop s = takeStoredLines(work, asAuditor, run))
        return a.finish(*s);
    StoreResult r;
    const QString shownNumber = doc.header.DJBH;
    if (!shownNumber.isEmpty() && work.header.DJBH != shownNumber && isNew)
        r.notices << RenumberedNotice(shownNumber, work.header.DJBH);
    r.status = StoreResult::Done;
    r.id = work.header.ID;
    r = a.finish(r);
    if (r.ok())
        doc = work;
    return r;
}

}  // namespace kalmor
