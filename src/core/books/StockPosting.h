#pragma once
// Stock (KC): posting of stored documents, price adjustments, moving-average cost.
#include "core/books/BookPosting.h"
#include "core/db/DocTypes.h"
#include "core/lines/StockValues.h"

#include <QHash>
#include <optional>

namespace kalmor {

// Posts every stored line of the document by its own category: incoming lines add their base
// quantity, value and secondary quantity FSL to (CKID, HPID), outgoing lines take them out,
// transfer lines move them from CKID to CKID2, a price adjustment revalues the stock it names.
// Direction 1 applies, 0 reverses; a reversal never creates a stock row. Lines without goods or
// warehouse post nothing. False when a statement failed (message shown) or the action must run
// again holding more (a clash noted); the caller's transaction then rolls the whole action back.
//
// The books are the audited documents posted in the order of posting (DJ.SHXH): every line's cost
// and every stock row are what posting the still-audited documents afresh in that order gives
// (core/books/StockBook.h holds the rules). A document applied at the end of the order costs its lines
// from the stock of the moment and, where it fills a shortage, costs the short parts of earlier
// lines again at its own unit cost (a transfer's excepted: the difference is its cost variance).
// A document reversed leaves the order, and every line after its place on the rows of its goods is
// costed again in one pass; lines before it keep their costs but for the short parts it, or a line
// after it, fills. The document's place is read from its lines.
//
// `run` is what the action knows of the posting beyond what is stored (StockRun below).
class StockRun;
bool PostStock(const DocHeader &doc, int direction, StockRun &run);

// The columns the stock posting reads of a document's lines, over the lines named `line` (its ID
// first): an alias in a SELECT, the table DJL in an insert's RETURNING.
QString StockLineColumnsSql(const QString &line);

// What one action's stock postings carry from step to step: the action owns it and hands it to
// every posting it runs (a save reverses, writes, applies; an audit applies).
class StockRun {
public:
    // `held`: what the action holds (none: it may change every stock row).
    explicit StockRun(HeldLocks *held = nullptr) : m_held(held) {}
    StockRun(const StockRun &) = delete;
    StockRun &operator=(const StockRun &) = delete;

    // Reads the action has ahead of its postings: the stock rows, the goods' unit slots.
    books::PostingReads reads;
    HeldLocks *held() const { return m_held; }
    // What the action's postings write after every row its locks cover (other documents'
    // totals, partners' balances): the action writes it once its postings are done.
    SharedRows last;

    // A document stored audited saved again as audited: reversing it only takes out what it
    // moved, and applying it again costs everything after its place once, with its new lines in
    // place of its old ones.
    void keepPlace(qint64 docId) { m_kept = Kept{docId, {}, false}; }

    // Posting the document takes its lines from `rows` (every line of it, in the columns above, in
    // ID order, as stored) instead of reading them back: for the action that has just inserted
    // them and had the insert return them. Used once; a docId of 0 does nothing.
    void linesWritten(qint64 docId, const QList<SqlRows> &rows);
    // The same with the lines as their insert stores them, worked out from the document
    // (NewLineCosts), for an action whose inserts bring nothing back.
    void linesWritten(qint64 docId, const QList<books::PostedLine> &lines);
    // Line ID to CBJE as stored, for the written lines applying went through; none before that.
    std::optional<QHash<qint64, double>> appliedCosts() const { return m_written.costs; }

    // For the posting. The lines written of the document, once (the posting is about to change
    // their costs): false when none are at hand.
    bool takeWritten(qint64 docId, QList<books::PostedLine> &lines);
    // What applying left on the lines taken so.
    void applied(qint64 docId, const QHash<qint64, double> &costs);
    // Reversing a document that keeps its place: its lines as they stood wait for it to be
    // applied again. False when the document does not keep its place.
    bool keepReversed(qint64 docId, const QList<books::PostedLine> &lines);
    // Applying it again: the lines reversed, once; none when it did not keep its place.
    std::optional<QList<books::PostedLine>> takeReversed(qint64 docId);

private:
    struct Written {
        qint64 docId = 0;
        QList<SqlRows> rows;  // the inserts' answers, each in ID order
        std::optional<QList<books::PostedLine>> lines;  // in place of rows: as their insert stores them
        bool taken = false;  // the posting has read them: they change from here on
        std::optional<QHash<qint64, double>> costs;  // each line's CBJE as applying left it
    };
    // A document reversed that comes back at its place: its lines as they stood, already taken
    // out of the stock rows, costed again once it is applied.
    struct Kept {
        qint64 docId = 0;
        QList<books::PostedLine> lines;
        bool pending = false;
    };
    HeldLocks *m_held;
    Written m_written;
    Kept m_kept;
};

// For a document saved without being applied: CBJE of each line costed from stock as applying
// it now would fix it, an estimate until the document is applied and the cost is fixed.
bool EstimateLineCosts(const DocHeader &doc);

// Adds (direction 1) or subtracts (0) the amounts on the stock row of (warehouse, goods). The
// row is created by an upsert on its unique key when applying; reversing only updates.
bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty);

// A line's quantity in the goods' base unit.
double BaseQty(const DocLine &line);

// The unit cost (per base unit) of the latest line that brought the goods into the warehouse:
// of audited documents, incoming lines and the receiving side of transfers, the latest in the
// order of posting (as the stock row keeps it); a line of any warehouse when this one
// never received the goods; 0 when the goods never came in anywhere.
double GetLatestInCost(qint64 hpid, qint64 ckid);
// The unit cost (per base unit) at which a posted sale line took its goods out: its CBJE over its
// base quantity. found is false (and 0 returned) when there is no such sale line, it is not posted
// (its cost is only an estimate) or it has no quantity.
double GetSaleLineUnitCost(qint64 saleLineId, bool *found = nullptr);
// The cost amount of a line costed from stock, taken now as the posting would take it (see
// PostStock), with 2 decimals as CBJE is held. 0 without goods or warehouse.
double GetLineCost(const DocLine &line);
// Sets the line's price to the average cost of one unit of the line's unit (average cost per
// base unit times the unit's ratio) when that is not 0; true when the price was set. The
// caller recalculates the line's amounts.
bool SetLinePriceToAvgCost(DocLine &line);

}  // namespace kalmor
