#pragma once
// How the stock posting keeps the books (core/books/StockBook.h) of the goods a document moves: it reads
// the stock rows and the lines a pass needs, runs the pass of each goods item once and writes back
// what changed, in few statements. Only the posting (core/books/StockPosting.cpp) uses it.
//
// A document posted at the end of the order (the everyday save and audit) reads the stock rows of
// its own lines, costs its lines from them and moves them: nothing after it is costed again.
// Where it fills a shortage, the pass starts where the row last stood at or above 0, so that the
// short parts waiting there are known. A document corrected in the middle of the order
// (un-audited, deleted, saved again) has what it moved taken out at once, and the lines after its
// place on every row of its goods are read in one statement and costed again from there.
#include "core/books/SharedRows.h"
#include "core/books/StockBook.h"
#include "core/books/UnitSlots.h"
#include "core/db/ActionLocks.h"
#include "core/db/DocTypes.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"
#include "core/masters/Pickers.h"

#include <optional>

namespace kalmor::books {

// A stored line as the posting reads it: its book line and what the posting needs beside it.
struct PostedLine {
    BookLine book;
    qint64 hpid = 0;
    QString zdbh;
    double fsl = 0;
    qint64 baseUnit = 0;  // the goods' base unit, for a price adjustment line (stored in it)
};

// The columns of DJL the posting reads, over the lines named `line` (an alias in a SELECT, the
// table DJL in an insert's RETURNING), the ID first.
QString LineColumnsSql(const QString &line);
// A line read in those columns.
PostedLine ReadPostedLine(const SqlRows::Row &r);
PostedLine ReadPostedLine(const QSqlRecord &r);
// The stored lines of a document (its link key), by ID.
bool ReadDocumentLines(const QString &zdbh, QList<PostedLine> &lines);

// One document posted at its place: its lines as stored now (`added`, none when it leaves the
// order) and, for a correction, its lines as they stood (`removed`, already taken out of the stock
// rows by TakeOut). With `estimate`, the added lines of a document saved unaudited are costed as
// posting them now would, and nothing but their costs is written.
struct Posting {
    QString zdbh;
    qint64 place = 0;
    QList<PostedLine> added, removed;
    bool estimate = false;
    bool dryRun = false;  // the costs worked out, nothing written
    // A new document's costs worked out before its lines are written, from the stock rows read
    // ahead alone: nothing else is read (false where the posting would read more) and nothing
    // written; the stock rows read serve the posting that follows in the same action.
    bool predict = false;
};

// What one action has of its postings' first reads before they make them: the stock rows (sent
// ahead with the action's rows, or read by the costs worked out ahead of a new document's lines)
// and the unit slots of its goods. The action owns it and hands it to each posting it runs; the
// stock rows serve one read of the same rows, once.
class PostingReads {
public:
    // The stock rows the posting of a new document's lines reads first, sent ahead (ReadAhead)
    // with whatever the action sends next: the posting takes its answer from here when it reads
    // the same rows. Queue it where nothing the action writes before the posting changes those
    // rows (after the rows' locks). `slotted`: the goods' unit slots are read ahead too and will
    // be known (knowSlots), so the rows are read without working out their units' ratios.
    void sendStockRows(Trip &trip, const Document &doc, bool slotted = false);
    // The unit slots of `goods` the action has read already: the posting takes them from here
    // instead of reading them again.
    void knowSlots(const QList<qint64> &goods, const UnitSlots &units);

    // For the posting: the rows of the read `s`, from what is had of it when it is the same read,
    // else read now; kept for the next such read with `keep` (the rows are held and only the
    // posting that follows changes them). False when the read failed (said).
    bool stockRows(const BoundSql &s, bool keep, SqlRows &rows);
    // The slots known when they are of every goods item of `goods`.
    const UnitSlots *slotsOf(const QList<qint64> &goods) const;

private:
    BoundSql m_read;   // the stock rows' read, when some is had
    Trip *m_trip = nullptr;
    int m_ticket = 0;  // sent ahead with m_trip, not taken yet
    std::optional<SqlRows> m_kept;  // read already
    QList<qint64> m_slotGoods;
    std::optional<UnitSlots> m_slots;
};

// Runs the books of every goods item of the posting and writes what changed: line costs (and the
// price and amounts of lines priced at their cost, their documents' totals), revalued price
// adjustment lines, stock rows. `costs`: the cost each added line holds afterwards. `reads`: what
// the running action has of the posting's reads already (none: all read). `held`: what the
// action holds (none: it may change every row). `last`: where the totals of other documents go,
// for the action to write last (none: written with the rest). False when a statement failed
// (message shown) or the action must run again holding more (a clash noted).
bool Post(const Posting &p, QHash<qint64, double> *costs = nullptr, PostingReads *reads = nullptr,
          HeldLocks *held = nullptr, SharedRows *last = nullptr);

// Takes what the lines moved out of the stock rows: quantity, value (a price adjustment its
// revaluation) and secondary quantity, as they were posted.
bool TakeOut(const QList<PostedLine> &lines);

}  // namespace kalmor::books
