#include "core/books/StockCount.h"

#include "core/books/DocChecks.h"
#include "core/books/DocRefusals.h"
#include "core/books/DocumentStore.h"
#include "core/lines/LineCalc.h"
#include "core/db/DocKinds.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/books/StockPosting.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

QString rowText(int n) { return u"第"_s + QString::number(n) + u"行"_s; }

// "A001 电钻": how a message names a goods item.
QString goodsName(qint64 hpid)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT HPBH, HPMC FROM HP WHERE ID=?"_s, {hpid}) || !q.next())
        return QString::number(hpid);
    return q.value(0).toString() + u' ' + q.value(1).toString();
}

bool same(double a, double b) { return std::abs(a - b) < 0.00005; }

// The per-goods sums of a count's stored lines, in the order of each goods' first line.
struct GoodsCount {
    qint64 HPID = 0;
    QList<int> rows;       // indexes into the count's lines
    double counted = 0;    // base units
    double countedF = 0;   // secondary unit
};

// One line of the difference: in the line's unit when the goods is on one line and the base
// difference is whole in it (2 decimals, as quantities are held), otherwise in the base unit.
LineValues differenceLine(const GoodsCount &g, const DocLine &first, const GoodsSlots &gs, double baseDiff,
                          double fDiff, int djlb, const DocHeader &count)
{
    LineValues v;
    v.HPID = g.HPID;
    v.CKID = count.CKID;
    v.DWID = gs[0].DWID;
    v.SL = Round2(baseDiff);
    const double ratio = CountUnitRatio(gs, first.DWID);
    if (g.rows.size() == 1 && ratio > 0 && first.DWID != gs[0].DWID) {
        const double inUnit = Round2(baseDiff / ratio);
        if (same(inUnit * ratio, baseDiff)) {
            v.DWID = first.DWID;
            v.SL = inUnit;
        }
    }
    v.FSL = Round2(fDiff);
    v.ZK = 1.0;
    v.SHL = 0.0;
    v.DJLB = djlb;
    v.YDID = first.ID;
    v.BZ = u"盘点单:"_s + count.DJBH;
    if (djlb == DJLB::Surplus) {
        // Goods found enter at what the same goods is worth in the warehouse now.
        v.DJ = GetUnitAvgCost(v.HPID, v.CKID, v.DWID);
        LineCalc::RecalcByDJ(v);
    }
    return v;
}

}  // namespace

bool CountGoodsToImport(qint64 ckid, bool inStockOnly, QList<qint64> &goods)
{
    goods.clear();
    QSqlQuery q;
    const bool ok = inStockOnly ? OpenSQL(q, u"SELECT HPID FROM KC WHERE CKID=? ORDER BY ID"_s, {ckid})
                                : OpenSQL(q, u"SELECT ID FROM HP ORDER BY ID"_s);
    if (!ok)
        return false;
    while (q.next())
        goods << q.value(0).toLongLong();
    return true;
}

double CountUnitRatio(const GoodsSlots &gs, qint64 dwid)
{
    if (dwid == 0)
        return 0;
    for (int i = 2; i >= 0; --i)  // a later slot wins when units repeat, as in ToBaseQty
        if (gs[i].DWID == dwid)
            return i == 0 ? 1.0 : std::max(gs[i].DWGX, 0.0);
    return 0;
}

bool BookStock::load(qint64 ckid)
{
    m_sl.clear();
    m_fsl.clear();
    m_slots.clear();
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT HPID, SL, FSL FROM KC WHERE CKID=?"_s, {ckid}))
        return false;
    while (q.next()) {
        m_sl.insert(q.value(0).toLongLong(), Num(q.value(1)));
        m_fsl.insert(q.value(0).toLongLong(), Num(q.value(2)));
    }
    // The slots of every goods item in one statement: a count lists hundreds of them.
    if (!OpenSQL(q, u"SELECT HPID, XM, DWID, DWGX FROM DDW WHERE XM BETWEEN 0 AND 2 ORDER BY HPID, XM, ID"_s))
        return false;
    while (q.next()) {
        GoodsSlot &s = m_slots[q.value(0).toLongLong()][q.value(1).toInt()];
        s.DWID = q.value(2).toLongLong();
        s.DWGX = Num(q.value(3));
    }
    return true;
}

const GoodsSlots &BookStock::slotsOf(qint64 hpid) const
{
    static const GoodsSlots none{};
    auto it = m_slots.constFind(hpid);
    return it == m_slots.constEnd() ? none : it.value();
}

BookStock::Line BookStock::of(qint64 hpid, qint64 dwid) const
{
    Line l;
    const double ratio = CountUnitRatio(slotsOf(hpid), dwid);
    l.converted = ratio > 0;
    l.ZMSL = l.converted ? Round4(baseSL(hpid) / ratio) : 0;
    l.FZMSL = FSL(hpid);
    return l;
}

bool CountHasDocuments(qint64 countId, bool *ok)
{
    bool good = true;
    const int n = SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE YDID=? AND %1"_s.arg(CountReportsSql(u"DJLB"_s)), {countId}, &good).toInt();
    if (ok)
        *ok = good;
    return good && n > 0;
}

CountFollowUps BuildCountFollowUps(qint64 countId)
{
    CountFollowUps f;
    const std::optional<Document> doc = DocumentStore::load(countId);
    if (!doc) {
        f.refusal = Refusal::failure();
        return f;
    }
    const DocHeader &h = doc->header;
    if (!h.SH) {
        f.refusal = Refusal::message(u"当前单据没有审核，不能生单。"_s);
        return f;
    }
    bool ok = true;
    if (CountHasDocuments(countId, &ok) || !ok) {
        f.refusal = ok ? Refusal::message(u"单据已经执行完毕，不能生成报损报溢单。"_s) : Refusal::failure();
        return f;
    }
    // The book stock again, now: the snapshot taken at "引入" may be stale, and a difference
    // against a stale book would post a loss or surplus that never happened.
    BookStock book;
    if (!book.load(h.CKID)) {
        f.refusal = Refusal::failure();
        return f;
    }
    QStringList problems;
    QList<GoodsCount> goods;
    QHash<qint64, int> goodsIndex;
    for (int i = 0; i < doc->lines.size(); ++i) {
        const DocLine &l = doc->lines[i];
        const BookStock::Line now = book.of(l.HPID, l.DWID);
        if (!now.converted)
            problems << rowText(i + 1) + u"货品["_s + goodsName(l.HPID) + u"]的单位没有换算关系，不能生单。"_s;
        else if (!same(now.ZMSL, l.ZMSL))
            problems << rowText(i + 1) + u"货品["_s + goodsName(l.HPID) + u"]的账面数["_s + NumText(l.ZMSL)
                    + u"]已变为["_s + NumText(now.ZMSL) + u"]，请重新引入账面库存。"_s;
        else if (!same(now.FZMSL, l.FZMSL))  // named by its own column: the main one did not move
            problems << rowText(i + 1) + u"货品["_s + goodsName(l.HPID) + u"]的账面数(副单位数量)["_s
                    + NumText(l.FZMSL) + u"]已变为["_s + NumText(now.FZMSL) + u"]，请重新引入账面库存。"_s;
        int &gi = goodsIndex[l.HPID];
        if (gi == 0) {
            goods.append(GoodsCount{l.HPID, {}, 0, 0});
            gi = int(goods.size());
        }
        GoodsCount &g = goods[gi - 1];
        g.rows << i;
        g.counted += l.sl() * CountUnitRatio(book.slotsOf(l.HPID), l.DWID);
        g.countedF += l.FSL;
    }
    if (!problems.isEmpty()) {
        f.refusal = Refusal::list(problems);
        return f;
    }
    f.header.DJLB = 0;
    f.header.CKID = h.CKID;
    f.header.JBRID = h.JBRID;
    f.header.YDID = h.ID;
    for (const GoodsCount &g : goods) {
        const double diff = Round4(g.counted - book.baseSL(g.HPID));
        if (same(diff, 0))
            continue;  // judged by the main quantity alone
        const double fDiff = g.countedF - book.FSL(g.HPID);
        const DocLine &first = doc->lines[g.rows.first()];
        const GoodsSlots &gs = book.slotsOf(g.HPID);
        if (diff < 0)
            f.loss << differenceLine(g, first, gs, -diff, -fDiff, DJLB::Loss, h);
        else
            f.surplus << differenceLine(g, first, gs, diff, fDiff, DJLB::Surplus, h);
    }
    return f;
}

void InstallStockCountChecks()
{
    DocumentStore::addCheck(DJLB::StockCount, StoreAction::Save, [](const StoreContext &c) {
        if (c.doc.header.JBRID == 0)
            return Refusal::message(u"盘点人不能为空值"_s, -1, u"JBRID"_s);
        Refusal r = ValidateDocLines(c.doc.lines, DJLB::StockCount);
        // A count runs to hundreds of lines: the empty 实盘数 is named by its row and goods.
        if (r.refused() && r.field == u"SL"_s && r.row >= 0 && r.row < c.doc.lines.size())
            r.messages = {rowText(r.row + 1) + u"货品["_s + goodsName(c.doc.lines[r.row].HPID) + u"]的实盘数不能为空值!"_s};
        if (r.refused())
            return r;
        // Two lines of one goods in one unit would each carry the whole book stock.
        QHash<std::pair<qint64, qint64>, int> seen;
        for (int i = 0; i < c.doc.lines.size(); ++i) {
            const DocLine &l = c.doc.lines[i];
            const auto key = std::pair(l.HPID, l.DWID);
            if (const int first = seen.value(key); first > 0)
                return Refusal::message(rowText(i + 1) + u"货品["_s + goodsName(l.HPID) + u"]与"_s + rowText(first)
                                            + u"的货品和单位相同，请检查!"_s,
                                        i, u"HPID"_s);
            seen.insert(key, i + 1);
        }
        return Refusal();
    });
    // Un-auditing or deleting a count whose loss or surplus report is stored would leave that
    // report adjusting the stock after a count that no longer stands.
    DocumentStore::addCheck(DJLB::StockCount, StoreAction::Unaudit,
                            [](const StoreContext &c) { return RefuseAuditToggle(DJLB::StockCount, c.doc.header.ID); });
    DocumentStore::addCheck(DJLB::StockCount, StoreAction::Remove,
                            [](const StoreContext &c) { return RefuseRemove(DJLB::StockCount, c.doc.header.ID); });
}

void InstallCountFollowUpChecks(int djlb)
{
    DocumentStore::addCheck(djlb, StoreAction::Save, [djlb](const StoreContext &c) {
        const DocHeader &h = c.doc.header;
        if (h.YDID == 0)
            return Refusal();
        // A second 生单 before the first documents were saved opened two more windows: only one
        // loss and one surplus report of a count may be stored, or its differences count twice.
        bool ok = true;
        const int n = SqlScalar(u"SELECT COUNT(*) FROM DJ WHERE YDID=? AND DJLB=? AND ID<>? "
                                "AND YDID IN (SELECT ID FROM DJ WHERE DJLB=%1)"_s.arg(DJLB::StockCount),
                                {h.YDID, djlb, h.ID}, &ok)
                          .toInt();
        if (!ok)
            return Refusal::failure();
        return n > 0 ? Refusal::message(djlb == DJLB::Loss ? u"该盘点单已经生成过报损单，不能重复保存。"_s
                                                           : u"该盘点单已经生成过报溢单，不能重复保存。"_s)
                     : Refusal();
    });
}

}  // namespace kalmor
