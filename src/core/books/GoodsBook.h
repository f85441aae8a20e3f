#pragma once
// The books of one goods item within a posting: which lines the pass runs over and from where,
// what it reads for that, and what it writes. The posting (BookPosting) runs the books of all its
// goods side by side and reads what they need together (Gathered).
//
// A document posted at the end of the order costs its own lines: the pass starts at its place.
// Where it comes into a row below 0 (it fills a shortage), that row's waiting short parts are
// needed: the pass starts where the row last stood at or above 0. A document corrected in the
// middle of the order (un-audited, deleted, saved again at its place) runs the pass over every line
// after its place; it starts earlier where a row below 0 at that place is filled by any of those
// lines (or was, by the document as it stood).
#include "core/books/BookReads.h"
#include "core/books/BookWrites.h"
#include "core/db/ActionLocks.h"

#include <QSet>
#include <set>

namespace kalmor::books {

// What the books of a posting read together before each goes on (a receipt filling the shortages
// of many goods reads what filling them needs in three statements, not a few for each goods):
// each served to its book in place of the statement it would have run, by the same key.
// The first page of a goods item's walk back from a place.
struct PageKey {
    qint64 hpid = 0, place = 0;
    friend bool operator==(const PageKey &, const PageKey &) = default;
};
inline size_t qHash(const PageKey &k, size_t seed = 0) noexcept { return qHashMulti(seed, k.hpid, k.place); }
// The latest incoming line before a pass starting at `from`, into a warehouse (0: any).
struct LatestKey {
    qint64 from = 0, ckid = 0;
    friend bool operator==(const LatestKey &, const LatestKey &) = default;
};
inline size_t qHash(const LatestKey &k, size_t seed = 0) noexcept { return qHashMulti(seed, k.from, k.ckid); }

struct Gathered {
    QHash<qint64, QHash<StockKey, StockRow>> rows;  // goods -> every stock row of it
    QHash<PageKey, SqlRows> pages;                  // first page back
    QHash<qint64, QHash<LatestKey, std::optional<BookLatest>>> latest;  // goods -> line
    QHash<qint64, std::optional<double>> saleUnits;  // sale line -> unit cost (none: no posted sale)
    // The unit slots of every goods item of the posting: known to the action already
    // (PostingReads), else asked for with the first read of lines.
    QList<qint64> goods;
    UnitSlots units;
    bool slotsKnown = false;
    BoundSql slotsRead;
    int slotsTicket = 0;  // asked, not taken yet
    const HeldLocks *held = nullptr;  // what the action holds (none: it may change every row)

    // The slots go with the next statement that reads (queueSlots before it, takeSlots after it),
    // in its round trip.
    void queueSlots();
    bool takeSlots();
};

class GoodsBook {
public:
    GoodsBook(const Posting &p, qint64 hpid, const ByWarehouse<StockRow> &rows, Gathered &g)
        : m_p(p), m_hpid(hpid), m_rows(rows), m_g(g) {}

    // The lines from the document's place on; false when a read failed.
    bool begin();
    // Rows below 0 at the document's place that its lines (or the lines after it) fill: the pass
    // must start where they last stood at or above 0.
    bool wantsEarlier() const { return !m_short.isEmpty(); }
    // The lines before the document's place back to there.
    bool walk();
    // Working out costs ahead (Posting::predict), the book would have read more than it had.
    bool missed() const { return m_missed; }
    // Where the pass starts and what it and the writes after it look up (from the lines read,
    // once they are all read): what is not known yet is then read for all books together.
    void plan();
    bool hasAllRows() const { return m_allRows; }
    qint64 hpid() const { return m_hpid; }
    qint64 from() const { return m_from; }
    // What the planned pass looks up and nothing read so far tells: warehouses (0: any) whose
    // latest incoming line before the pass, sale lines whose unit cost.
    QList<qint64> latestUnknown() const;
    QList<qint64> salesUnknown() const;
    void run();
    // False when it failed; `unheld` when the book changes a stock row the action does not hold.
    bool finish(BookWrites &w, bool &unheld);

private:
    bool readAllRows();
    bool readLinesAfter(qint64 place);
    void learnLatest(const QList<BookLine> &older, bool toFirst);
    std::vector<qint64> warehouses() const;
    std::optional<std::optional<BookLatest>> knownLatest(qint64 ckid) const;
    std::optional<BookLatest> latestBefore(qint64 ckid) const;
    bool rowTellsLatest(qint64 ckid) const;
    bool held(const BookWrites &w) const;
    BookRow rowAt(qint64 ckid) const;
    // What the lines of the pass move on each row beyond what they moved as stored.
    ByWarehouse<BookRow> movesBeyondStored() const;
    const PostedLine &lineOf(qint64 id) const;

    const Posting &m_p;
    qint64 m_hpid;
    ByWarehouse<StockRow> m_rows;  // its stock rows read, of the posting's pairs or every one
    Gathered &m_g;
    bool m_allRows = false;
    QList<BookLine> m_lines;            // from m_from on, by place and ID
    qint64 m_from = 0;
    QHash<qint64, PostedLine> m_posted;  // by ID: what the writes need beside the book lines
    QSet<qint64> m_removed;              // the document's lines as they stood (taken out already)
    std::set<qint64> m_docRows;          // warehouses the document touches: a few
    ByWarehouse<double> m_short;         // rows wanting their short parts: quantity at the place
    // The latest incoming lines before `m_from`, as looked up (by warehouse, 0: any).
    qint64 m_latestFrom = -1;
    QHash<qint64, std::optional<BookLatest>> m_latest;
    BookStart m_start;
    ByWarehouse<bool> m_asked;  // the latest lines looked up (with any warehouse's when none)
    QList<qint64> m_saleAsks;   // the sale lines looked up
    BookOutcome m_o;
    bool m_missed = false;
};

}  // namespace kalmor::books
