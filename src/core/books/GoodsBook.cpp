#include "core/books/GoodsBook.h"

#include "core/books/StockPosting.h"
#include "core/db/ActionLocks.h"
#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/db/StatementBatch.h"
#include "core/db/StockKinds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor::books {

void Gathered::queueSlots()
{
    if (slotsKnown || !slotsRead.sql.isEmpty())
        return;
    slotsRead = UnitSlots::readSql(goods);
    slotsTicket = ReadAhead(slotsRead.sql, slotsRead.params);
}

bool Gathered::takeSlots()
{
    if (slotsKnown)
        return true;
    queueSlots();
    bool ok = false;
    const SqlRows rows = TakeReadAheadOrRead(std::exchange(slotsTicket, 0), slotsRead.sql, slotsRead.params, &ok);
    if (!ok)
        return false;
    units.add(rows);
    slotsKnown = true;
    return true;
}

namespace {

bool byPlace(const BookLine &a, const BookLine &b) { return a.place != b.place ? a.place < b.place : a.id < b.id; }

// The warehouses a line moves stock in or revalues.
std::vector<qint64> rowsOf(const BookLine &l)
{
    const BookSides s = SidesOf(l);
    std::vector<qint64> out;
    for (const qint64 ckid : {s.out, s.in, StockKindOf(l.djlb).move == StockMove::Revalue ? l.ckid : 0})
        if (ckid)
            out.push_back(ckid);
    return out;
}

}  // namespace

const PostedLine &GoodsBook::lineOf(qint64 id) const
{
    static const PostedLine none;
    const auto it = m_posted.constFind(id);
    return it != m_posted.cend() ? *it : none;
}

BookRow GoodsBook::rowAt(qint64 ckid) const
{
    const StockRow now = m_rows.value(ckid);
    return RowBefore(BookRow{now.q, now.v}, ckid, m_lines);
}

bool GoodsBook::readAllRows()
{
    if (m_allRows)
        return true;
    QHash<StockKey, StockRow> rows;
    if (const auto it = m_g.rows.constFind(m_hpid); it != m_g.rows.constEnd()) {
        rows = *it;
    } else {
        bool ok = false;
        const SqlRows read =
            SqlRowsOf(u"SELECT %1 WHERE KC.HPID=?"_s.arg(StockColumns(m_g.slotsKnown)), {m_hpid}, &ok);
        if (!ok)
            return false;
        TakeStockRows(read, rows, m_g.slotsKnown ? &m_g.units : nullptr);
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)  // all of its goods
        m_rows.insert(it.key().ckid, *it);
    m_allRows = true;
    return true;
}

bool GoodsBook::readLinesAfter(qint64 place)
{
    // Stepped straight into lines (thousands after an early correction); their ratios come from
    // the goods' slots, taken after the lines as before (their read was queued ahead).
    m_g.queueSlots();
    std::vector<UnslottedLine> read;
    if (!StepRows(LinesAfterSql(), {m_hpid, place, m_p.zdbh},
                  [&read](const RowCells &r) { read.push_back(ReadUnslottedLine(r)); })
        || !m_g.takeSlots())
        return false;
    m_posted.reserve(m_posted.size() + qsizetype(read.size()));
    m_lines.reserve(m_lines.size() + qsizetype(read.size()));
    for (UnslottedLine &u : read) {
        const qint64 id = u.line.book.id;
        m_lines << m_posted.insert(id, Slotted(std::move(u), m_g.units))->book;
    }
    return true;
}

bool GoodsBook::begin()
{
    m_from = m_p.place;
    for (const PostedLine &l : m_p.removed) {
        if (l.hpid != m_hpid)
            continue;
        m_removed.insert(l.book.id);
        for (const qint64 ckid : rowsOf(l.book))
            m_docRows.insert(ckid);
    }
    for (const PostedLine &l : m_p.added) {
        if (l.hpid != m_hpid)
            continue;
        PostedLine c = l;
        c.book.place = m_p.place;
        c.book.posted = false;
        m_posted.insert(c.book.id, c);
        m_lines << c.book;
        for (const qint64 ckid : rowsOf(c.book))
            m_docRows.insert(ckid);
    }
    // A correction may have lines after its place in any warehouse of the goods (also of goods the
    // document names only since it was saved again there): every row tells whether there are.
    if (!m_p.estimate && !m_p.predict && !m_p.removed.isEmpty() && !readAllRows())
        return false;
    bool middle = false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend() && !m_p.estimate; ++it)
        middle = middle || it->zhxh > m_p.place;
    if (middle && m_p.predict) {
        m_missed = true;
        return true;
    }
    if (middle && (!readAllRows() || !readLinesAfter(m_p.place)))
        return false;
    // Read in that order, the lines after a place need no sorting (a merge sort of ten thousand
    // lines cost a tenth of their read): only the document's own lines put before them may.
    if (!std::is_sorted(m_lines.cbegin(), m_lines.cend(), byPlace))
        std::stable_sort(m_lines.begin(), m_lines.end(), byPlace);
    if (m_p.estimate)
        return true;  // costs its own lines from the stock as it stands, filling nothing
    // A row below 0 at the place that a line from there on comes into (or the document's, as it
    // stood) has its short parts filled again: the pass starts where it last stood at or above 0.
    std::set<qint64> comesInto;
    for (const BookLine &l : std::as_const(m_lines))
        if (const qint64 in = SidesOf(l).in)
            comesInto.insert(in);
    for (const PostedLine &l : m_p.removed)
        if (l.hpid == m_hpid)
            if (const qint64 in = SidesOf(l.book).in)
                comesInto.insert(in);
    for (const qint64 ckid : comesInto)
        if (const BookRow r = rowAt(ckid); Round4(r.q) < 0)
            m_short.insert(ckid, Round4(r.q));
    if (!m_short.isEmpty() && m_p.predict)
        m_missed = true;
    return true;
}

// Lines before the document's place, read backwards until each short row stood at or above 0;
// the pass then starts at the earliest of those places.
bool GoodsBook::walk()
{
    if (!readAllRows() || !m_g.takeSlots())
        return false;
    // The asked rows, a few: what each holds going back, and the place where it stood at or
    // above 0. Looked through in a row, not hashed: they are looked at for every line read.
    struct Asked {
        qint64 ckid = 0;
        double q = 0;
        std::optional<qint64> found;
    };
    std::vector<Asked> asked;
    for (auto it = m_short.cbegin(); it != m_short.cend(); ++it)
        asked.push_back(Asked{it.key(), it.value(), std::nullopt});
    size_t found = 0;
    QList<PostedLine> read;
    QList<BookLine> beyond;  // the rest of the last page, latest first
    qint64 place = m_from, lastId = 0, current = m_from;
    bool more = true;
    const auto settle = [&](qint64 at) {
        for (Asked &a : asked)
            if (!a.found && a.q >= 0)
                a.found = at, ++found;
    };
    while (found < asked.size() && more) {
        bool ok = true;
        std::vector<PostedLine> page;
        const int lines = lastId == 0 ? kFirstPage : kPage;
        page.reserve(size_t(lines));
        const auto take = [&page, this](const RowCells &r) { page.push_back(ReadSlottedLine(r, m_g.units)); };
        if (lastId == 0 && m_g.pages.contains(PageKey{m_hpid, place})) {
            for (const SqlRows::Row r : m_g.pages.take(PageKey{m_hpid, place}))
                take(RowCells(r));
        } else {
            ok = StepRows(WalkBackSql(lines), {m_hpid, m_p.zdbh, place, place, lastId}, take);
        }
        if (!ok)
            return false;
        more = page.size() == size_t(lines);
        bool done = false;
        for (const PostedLine &l : page) {
            if (done) {
                beyond << l.book;
                continue;
            }
            if (l.book.place != current) {
                settle(current);  // each row as it stood before the document at `current`
                current = l.book.place;
                if (found == asked.size()) {
                    done = true;
                    beyond << l.book;
                    continue;
                }
            }
            const LineMove m = PostedMove(l.book);
            for (Asked &a : asked)
                for (const RowMove &side : {m.out, m.in})
                    if (a.ckid == side.ckid)
                        a.q = Round4(a.q - side.q);
            read << l;
            place = l.book.place;
            lastId = l.book.id;
        }
    }
    settle(current);
    qint64 from = m_from;
    for (const Asked &a : asked)
        from = std::min(from, a.found.value_or(current));  // before the first line every row held nothing
    QList<BookLine> before;
    for (auto it = read.crbegin(); it != read.crend(); ++it) {
        if (it->book.place < from)
            continue;
        m_posted.insert(it->book.id, *it);
        before << it->book;
    }
    m_lines = before + m_lines;
    m_from = from;
    // The lines read run back without a gap from the document's place through the new start and
    // on: the latest incoming line before the start is among them when one came in, and none came
    // in when the walk read back to the first line. Either way no statement need ask.
    QList<BookLine> older;
    for (const PostedLine &l : std::as_const(read))
        if (l.book.place < from)
            older << l.book;
    older += beyond;
    learnLatest(older, !more);
    m_short.clear();
    return true;
}

// From lines read latest first, all lines before the pass's start down to the last of them: the
// latest incoming line before the start of each warehouse (0: any) the stock rows do not tell;
// nothing came in when `toFirst` (the lines run back to the first line of the goods).
void GoodsBook::learnLatest(const QList<BookLine> &older, bool toFirst)
{
    m_latest.clear();
    m_latestFrom = m_from;
    for (const qint64 ckid : warehouses()) {
        if (rowTellsLatest(ckid))
            continue;
        const auto in = std::find_if(older.cbegin(), older.cend(), [&](const BookLine &l) {
            return l.place < m_from && l.sl > 0
                && (ckid == 0 ? IncomingAny(l.djlb) : IncomingInto(l.djlb, l.ckid, l.ckid2, ckid));
        });
        if (in != older.cend())
            m_latest.insert(ckid, BookLatest::of(in->place, in->id, in->cost, in->base));
        else if (toFirst)
            m_latest.insert(ckid, std::nullopt);
    }
}

// The latest incoming line before the pass into a warehouse (0: any), where something read tells
// it: the walk back read past it, its stock row names it, or it was read with the others.
std::optional<std::optional<BookLatest>> GoodsBook::knownLatest(qint64 ckid) const
{
    if (m_latestFrom == m_from)
        if (const auto it = m_latest.constFind(ckid); it != m_latest.cend())
            return *it;
    if (rowTellsLatest(ckid))
        return m_rows.value(ckid).latest;
    if (const auto of = m_g.latest.constFind(m_hpid); of != m_g.latest.cend())
        if (const auto it = of->constFind(LatestKey{m_from, ckid}); it != of->cend())
            return *it;
    return std::nullopt;
}

std::optional<BookLatest> GoodsBook::latestBefore(qint64 ckid) const
{
    const std::optional<std::optional<BookLatest>> known = knownLatest(ckid);
    Q_ASSERT_X(known, "GoodsBook::latestBefore", "a latest line looked up that was not read before the pass");
    return known.value_or(std::nullopt);
}

// The stock row knows its latest incoming line; it serves while that came before the pass.
bool GoodsBook::rowTellsLatest(qint64 ckid) const
{
    if (ckid == 0)
        return false;
    const auto row = m_rows.constFind(ckid);
    return row != m_rows.constEnd() && row->latestKnown && (!row->latest || row->latest->place < m_from);
}

// Where the pass may want the latest incoming line: any warehouse (0), and those of its rows and
// lines.
std::vector<qint64> GoodsBook::warehouses() const
{
    std::vector<qint64> out{0};
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        out.push_back(it.key());
    for (const BookLine &l : m_lines)
        for (const qint64 ckid : rowsOf(l))
            out.push_back(ckid);
    std::sort(out.begin() + 1, out.end());
    out.erase(std::unique(out.begin() + 1, out.end()), out.end());
    return out;
}

void GoodsBook::plan()
{
    m_start = BookStart();
    m_start.from = m_from;
    m_start.changedFrom = m_p.place;
    for (const qint64 ckid : warehouses())
        if (ckid != 0)
            m_start.rows.insert(ckid, rowAt(ckid));
    const BookAsks asks = AsksOf(m_lines, m_start);
    m_asked = asks.latest;
    m_saleAsks.clear();
    for (const qint64 line : asks.saleLines)
        if (!m_removed.contains(line))  // taken back with the document: it took nothing out
            m_saleAsks << line;
    if (m_p.estimate)
        return;
    // The writes keep on each row the document touches (or whose latest line is gone) the latest
    // line before the pass, where no line of the pass comes into it as the latest (finish).
    std::set<qint64> lined;
    for (const BookLine &l : std::as_const(m_lines))
        for (const qint64 ckid : rowsOf(l))
            lined.insert(ckid);
    for (auto it = m_start.rows.cbegin(); it != m_start.rows.cend(); ++it) {
        const qint64 ckid = it.key();
        if (!asks.setsLatest.contains(ckid)
            && (m_docRows.count(ckid) || (lined.count(ckid) && !m_rows.value(ckid).latestKnown)))
            m_asked.insert(ckid, m_asked.value(ckid));
    }
}

QList<qint64> GoodsBook::latestUnknown() const
{
    QList<qint64> unknown;
    bool any = false;  // a warehouse asked may tell none: then any warehouse's is looked up
    for (auto it = m_asked.cbegin(); it != m_asked.cend(); ++it) {
        const std::optional<std::optional<BookLatest>> known = knownLatest(it.key());
        if (!known)
            unknown << it.key();
        any = any || (it.value() && !(known && *known));
    }
    if (any && !knownLatest(0))
        unknown.prepend(0);
    return unknown;
}

QList<qint64> GoodsBook::salesUnknown() const
{
    QList<qint64> unknown;
    for (const qint64 line : m_saleAsks)
        if (!m_g.saleUnits.contains(line))
            unknown << line;
    return unknown;
}

void GoodsBook::run()
{
    // Everything the pass looks up, known now: no statement runs in the middle of it.
    m_start.latestBefore.clear();
    m_start.saleUnits.clear();
    bool any = false;
    for (auto it = m_asked.cbegin(); it != m_asked.cend(); ++it) {
        const std::optional<BookLatest> latest = latestBefore(it.key());
        m_start.latestBefore.insert(it.key(), latest);
        any = any || (it.value() && !latest);
    }
    if (any)
        m_start.latestBefore.insert(0, latestBefore(0));
    for (const qint64 line : m_saleAsks)
        if (const std::optional<double> unit = m_g.saleUnits.value(line))
            m_start.saleUnits.insert(line, *unit);
    m_o = RunBook(m_lines, m_start);
}

// Whether the action holds every row the book changes.
bool GoodsBook::held(const BookWrites &w) const
{
    // A few warehouses: kept in a row, each asked about once.
    std::vector<qint64> changed;
    const auto add = [&](qint64 id) {
        const std::vector<qint64> rows = rowsOf(lineOf(id).book);
        changed.insert(changed.end(), rows.begin(), rows.end());
    };
    for (const auto &[id, c] : w.costs)
        if (m_posted.contains(id))
            add(id);
    for (const auto &[id, v] : w.variances)
        if (m_posted.contains(id))
            add(id);
    for (const auto &[id, a] : w.adjustments)
        if (m_posted.contains(id))
            add(id);
    for (const auto &[key, m] : w.stock)
        if (key.hpid == m_hpid)
            changed.push_back(key.ckid);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return std::all_of(changed.cbegin(), changed.cend(), [&](qint64 ckid) { return !m_g.held || m_g.held->holdsStockRow(ckid, m_hpid); });
}

ByWarehouse<BookRow> GoodsBook::movesBeyondStored() const
{
    ByWarehouse<BookRow> moved;
    for (const BookLine &l : m_lines) {
        LineMove now;
        if (StockKindOf(l.djlb).move == StockMove::Revalue) {
            const auto a = m_o.adjustments.constFind(l.id);
            if (a == m_o.adjustments.cend())
                continue;  // before the changed place: as it stands
            now = MoveOf(l, a->zhje - a->je, 0);
        } else {
            now = MoveOf(l, m_o.costs.value(l.id, l.cost), m_o.variances.value(l.id, l.variance));
        }
        const LineMove was = l.posted ? PostedMove(l) : LineMove{};
        for (const auto &[side, before] : {std::pair(now.out, was.out), std::pair(now.in, was.in)}) {
            if (side.ckid == 0)
                continue;
            BookRow &r = moved[side.ckid];
            r.q += side.q - before.q;
            r.v += side.v - before.v;
        }
    }
    return moved;
}

bool GoodsBook::finish(BookWrites &w, bool &unheld)
{
    unheld = false;
    for (auto it = m_o.costs.cbegin(); it != m_o.costs.cend(); ++it) {
        const PostedLine &l = lineOf(it.key());
        const StockKind &kind = StockKindOf(l.book.djlb);
        // A line priced at its cost shows it whether it changed or not (its price and amounts may
        // have been typed or filled in); any other line is written when its cost changed.
        if (Round2(it.value()) == Round2(l.book.cost) && !(kind.pricedAtCost && !l.book.posted))
            continue;
        w.costs[it.key()] = BookWrites::Cost{it.value(), l.book.sl, kind.pricedAtCost};
        if (kind.totalFollowsCost)
            w.totals << l.zdbh;
    }
    if (m_p.estimate)
        return true;  // a document not posted holds no variance
    for (auto it = m_o.variances.cbegin(); it != m_o.variances.cend(); ++it)
        if (Round2(it.value()) != Round2(lineOf(it.key()).book.variance))
            w.variances[it.key()] = it.value();
    // The document's lines as they stood leave the books: what they filled is filled again, or not.
    for (const PostedLine &l : m_p.removed)
        if (l.hpid == m_hpid && Round2(l.book.variance) != 0 && !m_o.variances.contains(l.book.id))
            w.variances[l.book.id] = 0;
    for (auto it = m_o.adjustments.cbegin(); it != m_o.adjustments.cend(); ++it)
        w.adjustments[it.key()] = std::pair(it.value(), lineOf(it.key()).baseUnit);
    // The last place posted on each row: of its last line in the pass, else before the pass.
    ByWarehouse<qint64> last;
    for (const BookLine &l : std::as_const(m_lines))
        for (const qint64 ckid : rowsOf(l))
            last[ckid] = std::max(last.value(ckid), std::max<qint64>(0, l.place));
    // The rows move by what their lines move now beyond what they moved as stored: a row equals
    // its lines whatever the pass knew of the shortages it started with.
    const ByWarehouse<BookRow> moved = movesBeyondStored();
    for (auto it = m_o.rows.cbegin(); it != m_o.rows.cend(); ++it) {
        const qint64 ckid = it.key();
        if (!last.contains(ckid) && !m_docRows.count(ckid))
            continue;  // no line of the pass on it: it stays as it is
        const StockRow now = m_rows.value(ckid);
        BookWrites::Move m;
        m.q = Round4(moved.value(ckid).q);
        m.v = Round4(moved.value(ckid).v);
        // The latest incoming line: the pass's, else the one before it (a row the document came
        // into may have lost its latest with it), else as it stands.
        const auto set = m_o.latest.constFind(ckid);
        const std::optional<BookLatest> latest = set != m_o.latest.cend()              ? *set
                                               : m_docRows.count(ckid) || !now.latestKnown ? latestBefore(ckid)
                                                                                         : now.latest;
        m.latest = latest ? latest->line : 0;
        const bool latestMoved = (latest ? latest->line : 0) != (now.latest ? now.latest->line : 0) || !now.latestKnown;
        m.place = last.contains(ckid) ? last.value(ckid) : std::max<qint64>(0, m_from - 1);
        if (!m_docRows.count(ckid) && m.q == 0 && m.v == 0 && !latestMoved && m.place == now.zhxh)
            continue;
        w.stock[StockKey{ckid, m_hpid}] = m;
    }
    for (const PostedLine &l : m_p.added) {
        if (l.hpid != m_hpid)
            continue;
        // The secondary quantity as entered, on every row the line moves.
        const LineMove m = MoveOf(l.book, 0, 0, l.fsl);
        for (const RowMove &side : {m.out, m.in})
            if (side.ckid)
                w.stock[StockKey{side.ckid, m_hpid}].f += side.f;
    }
    for (auto &[key, m] : w.stock) {
        if (key.hpid != m_hpid || m.latest)
            continue;
        const StockRow now = m_rows.value(key.ckid);  // a row the pass kept: its latest line stays
        m.latest = now.latest ? now.latest->line : 0;
        m.place = now.zhxh;
    }
    unheld = !m_p.predict && !held(w);  // worked out ahead, the posting itself asks
    return true;
}

}  // namespace kalmor::books
