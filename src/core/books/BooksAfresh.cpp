#include "core/books/BooksAfresh.h"

#include "core/access/Settings.h"
#include "core/books/BookReads.h"
#include "core/books/BookWrites.h"
#include "core/db/Database.h"
#include "core/db/FileClaim.h"
#include "core/db/MessageHook.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StockKinds.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The rule the stored costs follow: one pass forward, a transfer never costed again.
const QString kRuleSetting = u"CBGZ"_s;
const QString kOnePass = u"2"_s;

// Goods costed together: their lines are read in one statement and their writes gathered, up to
// so many goods or so many lines (a goods item with more is a batch of its own). The lines of a
// batch follow how fast the last went, so that a batch takes about kBatchMs on any engine and
// machine and the progress is told several times a second whatever the goods' books hold.
constexpr qsizetype kGoodsPerBatch = 200;
constexpr qint64 kFirstBatchLines = 4000, kFewestBatchLines = 500, kMostBatchLines = 50000;
constexpr qint64 kBatchMs = 100;
qint64 g_batchLines = 0;  // SetCostingBatchLines
// How long a workstation waits for others that started with it to leave the file to it.
constexpr int kAloneWaitMs = 10000;

using books::Pair;
using books::PostedLine;

// A goods item's lines posted afresh from its first, what differs from what is stored gathered
// into `w` (its stock rows as `stored` holds them).
void costGoods(qint64 hpid, const QList<PostedLine> &posted, const QHash<Pair, books::StockRow> &stored,
               books::BookWrites &w)
{
    QList<BookLine> lines;
    QHash<qint64, const PostedLine *> byId;
    for (const PostedLine &l : posted) {
        lines << l.book;
        byId.insert(l.book.id, &l);
    }
    BookStart start;
    start.from = start.changedFrom = lines.isEmpty() ? 0 : lines.first().place;
    const BookOutcome o = RunBook(lines, start);
    for (auto it = o.costs.cbegin(); it != o.costs.cend(); ++it) {
        const PostedLine &l = *byId.value(it.key());
        const StockKind &kind = StockKindOf(l.book.djlb);
        if (Round2(it.value()) == Round2(l.book.cost))
            continue;
        w.costs[it.key()] = books::BookWrites::Cost{it.value(), l.book.sl, kind.pricedAtCost};
        if (kind.totalFollowsCost)
            w.totals << l.zdbh;
    }
    for (const BookLine &l : std::as_const(lines))
        if (const double v = o.variances.value(l.id); Round2(v) != Round2(l.variance))
            w.variances[l.id] = v;
    for (auto it = o.adjustments.cbegin(); it != o.adjustments.cend(); ++it)
        w.adjustments[it.key()] = std::pair(it.value(), byId.value(it.key())->baseUnit);
    // Each row as its lines leave it, the secondary quantity as it stands.
    ByWarehouse<qint64> last;
    for (const BookLine &l : std::as_const(lines)) {
        const BookSides s = SidesOf(l);
        for (const qint64 ckid : {s.out, s.in, StockKindOf(l.djlb).move == StockMove::Revalue ? l.ckid : 0})
            if (ckid)
                last[ckid] = std::max(last.value(ckid), l.place);
    }
    for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it) {
        const books::StockRow now = stored.value(Pair(it.key(), hpid));
        books::BookWrites::Move m;
        m.q = Round4(it->q - now.q);
        m.v = Round4(it->v - now.v);
        const std::optional<BookLatest> latest = o.latest.value(it.key());
        m.latest = latest ? latest->line : 0;
        m.place = last.value(it.key());
        const qint64 nowLatest = now.latest ? now.latest->line : 0;
        if (m.q == 0 && m.v == 0 && *m.latest == nowLatest && m.place == now.zhxh)
            continue;
        w.stock[Pair(it.key(), hpid)] = m;
    }
}

// The writes of a goods item with more lines than a batch holds, in parts of about `page` lines,
// `told` the share written after each: the line writes in the order of their IDs, the stock rows
// and the documents' totals with the last part, once the lines they follow are written.
bool writeInParts(books::BookWrites &w, qint64 page, const std::function<void(double)> &told)
{
    const qsizetype all = qsizetype(w.costs.size() + w.variances.size() + w.adjustments.size());
    qsizetype written = 0;
    const auto takeFrom = [](auto &from, auto &into, qsizetype &room) {
        while (room > 0 && !from.empty()) {
            into.insert(from.extract(from.begin()));
            --room;
        }
    };
    while (written < all) {
        books::BookWrites part;
        qsizetype room = qsizetype(page);
        takeFrom(w.costs, part.costs, room);
        takeFrom(w.variances, part.variances, room);
        takeFrom(w.adjustments, part.adjustments, room);
        written += qsizetype(page) - room;
        if (written == all) {
            part.stock = std::move(w.stock);
            part.totals = std::move(w.totals);
        }
        if (!part.write())
            return false;
        told(double(written) / double(all));
    }
    return all > 0 || w.write();
}

// One batch of goods: their slots, lines and stock rows read, their books costed and written.
// A batch of more lines than `page` (one goods item) is read and written in pages, `told` the
// lines of it done after each (its read one half, its writes the other), so that the window goes
// on being told however many lines one goods item holds.
bool costBatch(const QList<qint64> &goods, qint64 lines, qint64 page, const std::function<void(qint64)> &told)
{
    books::UnitSlots units;
    const BoundSql slotRead = books::UnitSlots::readSql(goods);
    bool ok = false;
    units.add(SqlRowsOf(slotRead.sql, slotRead.params, &ok));
    if (!ok)
        return false;
    BoundSql read{u"SELECT %1 FROM DJL L WHERE L.SHXH IS NOT NULL"_s.arg(books::SlottedColumnsSql(u"L"_s)), {}};
    AppendInCondition(read, u"L.HPID"_s, goods);
    read.sql += u" ORDER BY L.HPID, L.SHXH, L.ID"_s;
    const bool paged = lines > page;
    SqlRows rows;
    if (!paged) {
        rows = SqlRowsOf(read.sql, read.params, &ok);
        if (!ok)
            return false;
    } else {
        QSqlQuery q(Db());
        q.setForwardOnly(true);  // the rows come as they are taken, not all at once
        if (!ExecQuiet(q, read.sql, read.params)) {
            ReportFailedStatement(q.lastError(), u"OpenTable出错"_s + read.sql);
            return false;
        }
        for (qsizetype before = -1; before != rows.size();) {
            before = rows.size();
            TakeRows(q, rows, qsizetype(page));
            told(std::min<qint64>(rows.size(), lines) / 2);
        }
        if (q.lastError().isValid()) {
            ReportFailedStatement(q.lastError(), u"OpenTable出错"_s + read.sql);
            return false;
        }
        q.finish();
    }
    BoundSql kc{u"SELECT %1 WHERE 1=1"_s.arg(books::StockColumns(true)), {}};
    AppendInCondition(kc, u"KC.HPID"_s, goods);
    QHash<Pair, books::StockRow> stored;
    books::TakeStockRows(SqlRowsOf(kc.sql, kc.params, &ok), stored, &units);
    if (!ok)
        return false;
    std::map<qint64, QList<PostedLine>> byGoods;
    for (const SqlRows::Row r : rows) {
        const PostedLine l = books::ReadSlottedLine(r, units);
        byGoods[l.hpid] << l;
    }
    books::BookWrites w;
    for (const auto &[hpid, posted] : byGoods)
        costGoods(hpid, posted, stored, w);
    if (!paged)
        return w.write();
    const qint64 half = lines / 2;
    return writeInParts(w, page, [&](double share) { told(half + qint64(double(lines - half) * share)); });
}

}  // namespace

void SetCostingBatchLines(qint64 lines) { g_batchLines = lines; }

bool BooksFollowThisRule(bool *ok)
{
    bool read = false;
    const QVariant v = SqlScalar(u"SELECT SVALUE FROM STSZ WHERE SNAME=?"_s, {kRuleSetting}, &read);
    if (ok)
        *ok = read;
    return read && v.toString() == kOnePass;
}

namespace {

const QString kFailed = u"读写数据库失败。"_s;

// The goods with audited lines and how many each has, in the order they are costed.
struct GoodsLines {
    QList<qint64> goods;
    QList<qint64> lines;
    qint64 total = 0;
};

bool readGoodsLines(GoodsLines &out)
{
    bool ok = false;
    for (const SqlRows::Row r : SqlRowsOf(u"SELECT HPID, COUNT(*) FROM DJL WHERE SHXH IS NOT NULL AND HPID IS NOT NULL "
                                          "GROUP BY HPID ORDER BY HPID"_s,
                                          {}, &ok)) {
        out.goods << WholeNumber(r.value(0));
        out.lines << WholeNumber(r.value(1));
        out.total += out.lines.last();
    }
    return ok;
}

// PostgreSQL: the stock rows held for the whole costing, so that a workstation posting meanwhile
// waits. One that finds them held by another's costing says so while it waits (OtherWork.h).
// Empty when held; else why not (GaveUpText when the wait was given up).
QString holdStockRows()
{
    OtherWorkWait wait;
    for (;;) {
        QSqlQuery q(Db());
        if (!ExecQuiet(q, u"SAVEPOINT stock_rows"_s))
            return kFailed;
        // Waited for a moment in the server's queue (a posting holds the rows a few
        // milliseconds, and is not to be taken for a costing), then asked about again.
        if (ExecQuiet(q, u"SET LOCAL lock_timeout = 250"_s) && ExecQuiet(q, u"LOCK TABLE KC IN EXCLUSIVE MODE"_s))
            return ExecQuiet(q, u"RELEASE SAVEPOINT stock_rows"_s) && ExecQuiet(q, u"SET LOCAL lock_timeout = 0"_s) ? QString()
                                                                                                                 : kFailed;
        const bool held = q.lastError().nativeErrorCode() == u"55P03"_s;
        if (!ExecQuiet(q, u"ROLLBACK TO SAVEPOINT stock_rows"_s) || !held)
            return kFailed;
        if (!wait.goOn(OtherWork::Recosting))
            return GaveUpText(OtherWork::Recosting);
    }
}

}  // namespace

QString CostBooksAfresh(const std::function<void(int done, int total)> &progress)
{
    Transaction t;
    if (!t.ok())
        return kFailed;
    // The stock rows are held from the start: a workstation posting meanwhile waits, and the one
    // starting at the same instant finds the books costed once this commits.
    if (CurrentEngine() == Engine::Postgres)
        if (const QString why = holdStockRows(); !why.isEmpty())
            return why;
    bool ok = false;
    if (BooksFollowThisRule(&ok))
        return t.commit() ? QString() : kFailed;
    if (!ok)
        return kFailed;
    // Begun, before the lines are counted (on a large book a moment of its own): 0 of none yet.
    if (progress)
        progress(0, 0);
    GoodsLines all;
    if (!readGoodsLines(all))
        return kFailed;
    // Told by lines, as a count of goods says little when one holds most of them.
    const auto tell = [&](qint64 done) {
        if (progress && all.total > 0)
            progress(int(done * 10000 / all.total), 10000);
    };
    tell(0);
    qint64 done = 0, budget = g_batchLines > 0 ? g_batchLines : kFirstBatchLines;
    QElapsedTimer clock;
    for (qsizetype from = 0; from < all.goods.size();) {
        qsizetype to = from;
        qint64 lines = 0;
        while (to < all.goods.size() && to - from < kGoodsPerBatch && (to == from || lines + all.lines.at(to) <= budget))
            lines += all.lines.at(to++);
        clock.start();
        if (!costBatch(all.goods.mid(from, to - from), lines, budget, [&](qint64 part) { tell(done + part); }))
            return kFailed;
        const qint64 took = std::max<qint64>(1, clock.elapsed());
        budget = g_batchLines > 0 ? g_batchLines : std::clamp(lines * kBatchMs / took, kFewestBatchLines, kMostBatchLines);
        done += lines;
        tell(done);
        from = to;
    }
    if (!SaveSetting(kRuleSetting, kOnePass) || !t.commit())
        return kFailed;
    return QString();
}

namespace {

// What the statements since the last ForgetLastStatementFault said was wrong, in one line, else
// `otherwise`: a write the disk refused as such, the COMMIT's too (which names no statement).
QString faultSaid(const QString &otherwise)
{
    QString fault = CurrentStorageFailure() != StorageFailure::None ? kStorageFull : LastStatementFault();
    SetStorageFailure(StorageFailure::None);  // said here, in the start's own words
    return fault.isEmpty() ? otherwise : fault;
}

// The costing with what its statements would show held back: what went wrong in one line.
QString costSaying(const std::function<void(int, int)> &progress)
{
    HeldCoreMessages held;
    ForgetLastStatementFault();
    SetStorageFailure(StorageFailure::None);
    const QString why = CostBooksAfresh(progress);
    if (why != kFailed)
        return why;  // done, or the wait for another's costing given up
    return faultSaid(why);
}

}  // namespace

QString BringBooksUpToDate(const std::function<void(int done, int total)> &progress, bool *gaveUp)
{
    if (gaveUp)
        *gaveUp = false;
    bool ok = false;
    if (BooksFollowThisRule(&ok))
        return QString();
    if (!ok)
        return faultSaid(kFailed);
    if (CurrentEngine() == Engine::Postgres) {
        const QString why = costSaying(progress);
        if (gaveUp)
            *gaveUp = why == GaveUpText(OtherWork::Recosting);
        return why;
    }
    // SQLite: the file this process's alone while it is costed. Others that started at the same
    // instant leave it and wait at the start gate; the first through the gate costs, the rest
    // find it done.
    const ConnectionSettings cs = CurrentConnection();
    CloseDatabase();
    if (!EnterStartGate(cs.sqlitePath)) {
        if (gaveUp)
            *gaveUp = true;
        return GaveUpText(OtherWork::Recosting);
    }
    QString why;
    if (!OpenDatabase(cs)) {
        if (gaveUp)
            *gaveUp = !DatabaseOpenRefusal().isEmpty();
        why = DatabaseOpenRefusal().isEmpty() ? u"不能连接到数据库!"_s : DatabaseOpenRefusal();
    } else if (!BooksFollowThisRule(&ok)) {
        if (!ok)
            why = faultSaid(kFailed);
        else if (!TakeFileAlone(OtherWork::Recosting, kAloneWaitMs))
            why = u"其他工作站仍连接着数据库，请它们退出本程序后再启动。"_s;
        else
            why = costSaying(progress);
        ShareFileAgain();
    }
    LeaveStartGate();
    return why;
}

}  // namespace kalmor
