#include "core/books/BookPosting.h"

#include "core/books/BookReads.h"
#include "core/books/BookWrites.h"
#include "core/books/GoodsBook.h"
#include "core/books/StockPosting.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/Money.h"
#include "core/db/ReadTogether.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"
#include "core/db/StockKinds.h"
#include "core/masters/Pickers.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace kalmor::books {

namespace {

// The stock rows of the read `s`: from what the action had of them (`reads`), else read now.
bool readStock(const BoundSql &s, QHash<Pair, StockRow> &rows, bool keep, const UnitSlots *units, PostingReads *reads)
{
    bool ok = false;
    SqlRows records;
    if (reads)
        ok = reads->stockRows(s, keep, records);
    else
        records = SqlRowsOf(s.sql, s.params, &ok);
    TakeStockRows(records, rows, units);
    return ok;
}

// Before the books that want earlier lines walk back: every stock row of their goods and the first
// page of each walk, in a statement each.
bool gatherWalks(const QList<GoodsBook *> &walking, const QString &zdbh, Gathered &g)
{
    g.queueSlots();
    QList<qint64> goods;
    QList<OneRead> pages;
    QList<Pair> keys;
    for (const GoodsBook *b : walking) {
        if (!b->hasAllRows() && !g.rows.contains(b->hpid()))
            goods << b->hpid();
        if (!g.pages.contains(Pair(b->hpid(), b->from()))) {
            pages << OneRead{WalkBackSql(kFirstPage), {b->hpid(), zdbh, b->from(), b->from(), 0}};
            keys << Pair(b->hpid(), b->from());
        }
    }
    // The stock rows go ahead with the pages: neither waits for the other's answer. Their latest
    // lines' ratios come from the slots, which go in the same trip.
    BoundSql rowsRead{u"SELECT %1 WHERE 1=1"_s.arg(StockColumns(true)), {}};
    int rowsTicket = 0;
    if (!goods.isEmpty()) {
        AppendInCondition(rowsRead, u"KC.HPID"_s, goods);
        rowsTicket = ReadAhead(rowsRead.sql, rowsRead.params);
    }
    QList<SqlRows> read;
    if (!pages.isEmpty() && !ReadTogether(pages, read))
        return false;
    if (!goods.isEmpty()) {
        bool ok = false;
        const SqlRows records = TakeReadAheadOrRead(rowsTicket, rowsRead.sql, rowsRead.params, &ok);
        if (!ok || !g.takeSlots())
            return false;
        QHash<Pair, StockRow> rows;
        TakeStockRows(records, rows, &g.units);
        for (const qint64 hpid : std::as_const(goods))
            g.rows[hpid];  // a goods item without a stock row has none to read either
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            g.rows[it.key().second].insert(it.key(), it.value());
    }
    if (!g.takeSlots())
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Latest first, as the walk reads them; by (place, ID) read once per row, not per comparison.
        using PlaceAndId = std::pair<qint64, qint64>;
        QList<std::pair<PlaceAndId, qsizetype>> order;
        order.reserve(read.at(i).size());
        for (qsizetype j = 0; j < read.at(i).size(); ++j) {
            const SqlRows::Row r = read.at(i).at(j);
            order.append({PlaceAndId(r.value(11).toLongLong(), r.value(0).toLongLong()), j});
        }
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::vector<qsizetype> latestFirst;
        latestFirst.reserve(size_t(order.size()));
        for (const auto &o : std::as_const(order))
            latestFirst.push_back(o.second);
        g.pages.insert(keys.at(i), read.at(i).pick(std::move(latestFirst)));
    }
    return true;
}

// Once they have walked back: the latest incoming line before each pass that its stock rows do
// not tell, per warehouse and of any, in one statement.
bool gatherLatest(const QList<GoodsBook *> &walking, Gathered &g)
{
    QList<OneRead> asks;
    QList<std::pair<qint64, Pair>> keys;
    for (const GoodsBook *b : walking) {
        for (const qint64 ckid : b->latestUnknown()) {
            if (g.latest.value(b->hpid()).contains(Pair(b->from(), ckid)))
                continue;
            asks << LatestSql(b->hpid(), b->from(), ckid);
            keys << std::pair(b->hpid(), Pair(b->from(), ckid));
        }
    }
    QList<SqlRows> read;
    if (asks.isEmpty() || !ReadTogether(asks, read))
        return asks.isEmpty();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const SqlRows &rows = read.at(i);
        g.latest[keys.at(i).first].insert(keys.at(i).second,
                                          rows.isEmpty() ? std::nullopt : std::optional(LatestOf(rows.first())));
    }
    return true;
}

template <typename Row>
PostedLine readPostedLine(const Row &r)
{
    PostedLine l = PostedLineOf(r, r.value(8).isNull() ? 1.0 : Num(r.value(8)));
    l.baseUnit = WholeNumber(r.value(16));
    return l;
}

// The posting once, from what is stored now: false when it failed; goods whose books change stock
// rows the action does not hold in `unheld`, and then nothing written.
bool postOnce(const Posting &p, QHash<qint64, double> *costs, QList<qint64> &unheld, PostingReads *reads,
              const HeldLocks *held, SharedRows *last)
{
    // The goods, in key order, and the stock rows of the lines' pairs, read in one statement.
    StockRowsRead read;
    for (const QList<PostedLine> *set : {&p.added, &p.removed})
        for (const PostedLine &l : *set)
            read.add(l.hpid, l.book.ckid, l.book.ckid2, l.book.djlb);
    Gathered g;
    g.goods = read.goods;
    g.held = held;
    if (const UnitSlots *known = reads ? reads->slotsOf(g.goods) : nullptr) {
        g.units = *known;
        g.slotsKnown = true;
    }
    const BoundSql s = read.sql(g.slotsKnown);
    const QList<qint64> &goods = read.goods;
    QHash<Pair, StockRow> pairs;
    if (!goods.isEmpty() && !readStock(s, pairs, p.predict, g.slotsKnown ? &g.units : nullptr, reads))
        return false;
    QHash<qint64, ByWarehouse<StockRow>> rowsOf;  // goods -> its rows read
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        rowsOf[it.key().second].insert(it.key().first, *it);
    std::vector<std::unique_ptr<GoodsBook>> books;
    QList<GoodsBook *> walking;
    for (const qint64 hpid : goods) {
        books.push_back(std::make_unique<GoodsBook>(p, hpid, rowsOf.value(hpid), g));
        if (!books.back()->begin())
            return false;
        if (books.back()->missed())
            return false;
        if (books.back()->wantsEarlier())
            walking << books.back().get();
    }
    // What the passes need from before the documents' place is read for all goods together.
    if (!walking.isEmpty()) {
        if (!gatherWalks(walking, p.zdbh, g))
            return false;
        for (GoodsBook *b : std::as_const(walking))
            if (!b->walk())
                return false;
        if (!gatherLatest(walking, g))
            return false;
    }
    BookWrites w;
    for (const auto &b : books) {
        b->run();
        bool bookUnheld = false;
        if (b->missed() || !b->finish(w, bookUnheld) || b->missed())
            return false;
        if (bookUnheld)
            unheld << b->hpid();
    }
    if (!unheld.isEmpty())
        return true;
    if (costs) {
        for (const PostedLine &l : p.added) {
            const auto it = w.costs.find(l.book.id);
            costs->insert(l.book.id, it != w.costs.end() ? it->second.cost : Round2(l.book.cost));
        }
    }
    return p.dryRun || p.predict || w.write(p.zdbh, last);
}

}  // namespace

QString LineColumnsSql(const QString &line)
{
    return u"%1.ID, %1.DJLB, %1.HPID, %1.CKID, %1.CKID2, %1.SL, %1.CBJE, %1.FSL, %2 AS DWGX, %1.YDID, %1.CBCY, %1.SHXH, "
           "%1.ZDBH, %1.ZHDJ, %1.ZHJE, %1.JE, CASE WHEN %1.DJLB=%3 THEN (SELECT D.DWID FROM DDW D WHERE D.HPID=%1.HPID "
           "AND D.XM=0) END AS JBDW"_s.arg(line, UnitRatioSql(line))
        .arg(DJLB::PriceAdjust);
}

PostedLine ReadPostedLine(const SqlRows::Row &r) { return readPostedLine(r); }
PostedLine ReadPostedLine(const QSqlRecord &r) { return readPostedLine(r); }

bool ReadDocumentLines(const QString &zdbh, QList<PostedLine> &lines)
{
    bool ok = false;
    for (const SqlRows::Row r : SqlRowsOf(u"SELECT %1 FROM DJL L WHERE L.ZDBH=? ORDER BY L.ID"_s.arg(LineColumnsSql(u"L"_s)),
                                          {zdbh}, &ok)) {
        const PostedLine l = ReadPostedLine(r);
        if (l.hpid != 0)
            lines << l;
    }
    return ok;
}

void PostingReads::sendStockRows(Trip &trip, const Document &doc, bool slotted)
{
    StockRowsRead read;
    for (const DocLine &l : doc.lines)
        if (l.HPID != 0)  // as the posting reads the stored lines
            read.add(l.HPID, l.CKID, l.CKID2, l.DJLB != 0 ? l.DJLB : doc.header.DJLB);
    m_kept.reset();
    m_read = BoundSql();
    m_ticket = 0;
    if (read.goods.isEmpty())
        return;
    const BoundSql s = read.sql(slotted);
    m_trip = &trip;
    m_ticket = trip.readAhead(s.sql, s.params);
    if (m_ticket != 0)
        m_read = s;
}

void PostingReads::knowSlots(const QList<qint64> &goods, const UnitSlots &units)
{
    m_slotGoods = goods;
    m_slots = units;
}

bool PostingReads::stockRows(const BoundSql &s, bool keep, SqlRows &rows)
{
    const bool same = !m_read.sql.isEmpty() && m_read.sql == s.sql && m_read.params == s.params;
    const std::optional<SqlRows> kept = std::exchange(m_kept, std::nullopt);
    const int ticket = std::exchange(m_ticket, 0);
    m_read = BoundSql();
    bool ok = false;
    KeptResult k;
    if (same && kept) {
        rows = *kept;
        ok = true;
    } else if (same && ticket != 0 && m_trip->take(ticket, k)) {
        rows = std::move(k.rows);
        ok = true;
    } else {
        rows = SqlRowsOf(s.sql, s.params, &ok);
    }
    if (keep && ok) {
        m_read = s;
        m_kept = rows;
    }
    return ok;
}

const UnitSlots *PostingReads::slotsOf(const QList<qint64> &goods) const
{
    if (!m_slots || !std::all_of(goods.cbegin(), goods.cend(), [this](qint64 hpid) { return m_slotGoods.contains(hpid); }))
        return nullptr;
    return &*m_slots;
}

bool Post(const Posting &p, QHash<qint64, double> *costs, PostingReads *reads, HeldLocks *held, SharedRows *last)
{
    QList<qint64> unheld;
    if (!postOnce(p, costs, unheld, reads, held, last))
        return false;
    if (unheld.isEmpty() || p.predict)
        return unheld.isEmpty();
    // A correction reaching stock rows the action does not hold (a transfer took the shortage it
    // fills into another warehouse): every row of those goods is taken now, if no other action
    // holds one, and the posting runs again from what is stored once they are held. Otherwise the
    // action runs again, holding them from its start.
    if (held->tryHoldGoodsNow(unheld)) {
        unheld.clear();
        if (!postOnce(p, costs, unheld, reads, held, last))
            return false;
        if (unheld.isEmpty())
            return true;
    }
    if (!ActionClashed()) {
        for (const qint64 hpid : std::as_const(unheld))
            held->holdNextTime(hpid);
        NoteActionClash();
    }
    return false;
}

bool TakeOut(const QList<PostedLine> &lines)
{
    std::map<Pair, BookWrites::Move> moves;
    for (const PostedLine &l : lines) {
        const BookLine &b = l.book;
        if (StockKindOf(b.djlb).move == StockMove::Revalue) {
            if (b.ckid)
                moves[Pair(b.ckid, l.hpid)].v += Round4(b.newValue - b.oldValue);
            continue;
        }
        // What posting it moved: out of one warehouse and, or, into the other.
        const BookSides s = SidesOf(b);
        const double sign = b.base < 0 ? -1 : 1;
        if (s.out) {
            BookWrites::Move &m = moves[Pair(s.out, l.hpid)];
            m.q -= s.n, m.v -= Round4(sign * b.cost);
        }
        if (s.in) {
            BookWrites::Move &m = moves[Pair(s.in, l.hpid)];
            m.q += s.n, m.v += Round4(sign * (b.cost - b.variance));
        }
        const int stockSign = StockSign(b.djlb);
        if (stockSign != 0 && b.ckid != 0) {
            moves[Pair(b.ckid, l.hpid)].f += stockSign * l.fsl;
            if (StockKindOf(b.djlb).move == StockMove::Across && b.ckid2 != 0)
                moves[Pair(b.ckid2, l.hpid)].f += l.fsl;
        }
    }
    // A reversal never makes a row; it takes out of the rows there are.
    for (const auto &[p, m] : moves)
        if (!UpdateKC(p.second, p.first, 0, m.q, m.v, m.f))
            return false;
    return true;
}

}  // namespace kalmor::books
