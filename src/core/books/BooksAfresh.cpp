#include "core/books/BooksAfresh.h"

#include "core/access/Settings.h"
#include "core/books/BookReads.h"
#include "core/books/BookWrites.h"
#include "core/db/Database.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/db/StockKinds.h"

#include <QHash>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The rule the stored costs follow: one pass forward, a transfer never costed again.
const QString kRuleSetting = u"CBGZ"_s;
const QString kOnePass = u"2"_s;

// Goods costed together: their lines are read in one statement and their writes gathered.
constexpr qsizetype kGoodsPerBatch = 200;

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

// One batch of goods: their slots, lines and stock rows read, their books costed and written.
bool costBatch(const QList<qint64> &goods)
{
    books::UnitSlots units;
    const BoundSql slotRead = books::UnitSlots::readSql(goods);
    bool ok = false;
    units.add(SqlRowsOf(slotRead.sql, slotRead.params, &ok));
    if (!ok)
        return false;
    BoundSql read{u"SELECT %1 FROM DJL L WHERE L.SHXH IS NOT NULL"_s.arg(books::SlottedColumnsSql(u"L"_s)), {}};
    AppendInCondition(read, u"L.HPID"_s, goods);
    const SqlRows rows = SqlRowsOf(read.sql + u" ORDER BY L.HPID, L.SHXH, L.ID"_s, read.params, &ok);
    if (!ok)
        return false;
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
    for (const auto &[hpid, lines] : byGoods)
        costGoods(hpid, lines, stored, w);
    return w.write();
}

}  // namespace

bool BooksFollowThisRule(bool *ok)
{
    bool read = false;
    const QVariant v = SqlScalar(u"SELECT SVALUE FROM STSZ WHERE SNAME=?"_s, {kRuleSetting}, &read);
    if (ok)
        *ok = read;
    return read && v.toString() == kOnePass;
}

QString CostBooksAfresh(const std::function<void(int done, int total)> &progress)
{
    const QString failed = u"读写数据库失败。"_s;
    Transaction t;
    if (!t.ok())
        return failed;
    // The stock rows are held from the start: a workstation posting meanwhile waits, and the one
    // starting at the same instant finds the books costed once this commits.
    if (CurrentEngine() == Engine::Postgres && !ExecSQLText(u"LOCK TABLE KC IN EXCLUSIVE MODE"_s))
        return failed;
    bool ok = false;
    if (BooksFollowThisRule(&ok))
        return t.commit() ? QString() : failed;
    if (!ok)
        return failed;
    QList<qint64> goods;
    for (const SqlRows::Row r : SqlRowsOf(u"SELECT DISTINCT HPID FROM DJL WHERE SHXH IS NOT NULL AND HPID IS NOT NULL "
                                          "ORDER BY HPID"_s,
                                          {}, &ok))
        goods << WholeNumber(r.value(0));
    if (!ok)
        return failed;
    for (qsizetype from = 0; from < goods.size(); from += kGoodsPerBatch) {
        if (!costBatch(goods.mid(from, kGoodsPerBatch)))
            return failed;
        if (progress)
            progress(int(std::min(goods.size(), from + kGoodsPerBatch)), int(goods.size()));
    }
    if (!SaveSetting(kRuleSetting, kOnePass) || !t.commit())
        return failed;
    return QString();
}

}  // namespace kalmor
