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
bool PostStock(qint64 docId, int direction);

// While a document stored audited is saved again as audited (the store holds one for the save):
// reversing it only takes out what it moved, and applying it again costs everything after its
// place once, with its new lines in place of its old ones.
class KeepPlaceScope {
public:
    explicit KeepPlaceScope(qint64 docId);
    ~KeepPlaceScope();
    KeepPlaceScope(const KeepPlaceScope &) = delete;
    KeepPlaceScope &operator=(const KeepPlaceScope &) = delete;

private:
    void *m_previous;
};

// The columns the stock posting reads of a document's lines, over the lines named `line` (its ID
// first): an alias in a SELECT, the table DJL in an insert's RETURNING.
QString StockLineColumnsSql(const QString &line);

// While it stands, posting the document takes its lines from `rows` (every line of it, in the
// columns above, in ID order, as stored) instead of reading them back: for the action that has
// just inserted them and had the insert return them. Used once; a docId of 0 does nothing.
// Once applied, the scope knows the cost CBJE each of those lines holds (appliedCosts).
struct WrittenLines;
class WrittenLinesScope {
public:
    WrittenLinesScope(qint64 docId, const QList<SqlRows> &rows);
    // The lines as their insert stores them, worked out from the document (NewLineCosts), for an
    // action whose inserts bring nothing back.
    WrittenLinesScope(qint64 docId, const QList<books::PostedLine> &lines);
    ~WrittenLinesScope();
    WrittenLinesScope(const WrittenLinesScope &) = delete;
    WrittenLinesScope &operator=(const WrittenLinesScope &) = delete;
    // Line ID to CBJE as stored, for the goods lines applying went through; none before that.
    std::optional<QHash<qint64, double>> appliedCosts() const;

private:
    WrittenLines *m_previous = nullptr;
    bool m_active = false;
};

// For a document saved without being applied: CBJE of each line costed from stock as applying
// it now would fix it, an estimate until the document is applied and the cost is fixed.
bool EstimateLineCosts(qint64 docId);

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
