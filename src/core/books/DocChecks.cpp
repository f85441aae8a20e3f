/*
 * Checks a document's lines before it is saved, audited or reversed, and answers with a Refusal
 * that is empty when nothing stands in the way. The first group looks only at the lines in memory;
 * the others compare them with stored source lines, counters, stock or unsettled amounts. A
 * document already stored as audited has its own effect in those figures, so the checks on
 * sources, stock and settlements add it back first. Lines sharing a source or a stock row are
 * summed as the loop goes, and a failed read gives Refusal::failure() rather than a pass.
 */
#include "core/books/DocChecks.h"

#include "core/db/DocKinds.h"
#include "core/db/Money.h"
#include "core/masters/Pickers.h"
#include "core/access/Settings.h"
#include "core/db/Sql.h"
#include "core/books/StockPosting.h"
#include "core/db/StockKey.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Row numbers as the grid shows them: the position among the lines of the same own category.
QList<int> rowNumbers(const QList<DocLine> &lines)
{
    // Counted per DJLB: lines of categories A, B, A get the numbers 1, 1, 2.
    QHash<int, int> seen;
    QList<int> rows;
    for (const DocLine &l : lines)
        rows << ++seen[l.DJLB];
    return rows;
}

QString rowText(int n) { return u"第"_s + QString::number(n) + u"行"_s; }

// `field` is matched by name in missing() and handed on in the refusal as the cell to go to, so a
// new name needs a branch there too.
struct FieldRule {
    const char *field;
    const char *message;
};

// The order of the rules matters: validateSet reports the first missing field of a line. A
// category not listed gets no rules, so its lines need only exist.
QList<FieldRule> rulesFor(int category)
{
    static const FieldRule goods{"HPID", "货品不能为空值!"}, wh{"CKID", "仓库不能为空值!"}, qty{"SL", "数量不能为空值!"};
    if ((category >= 1 && category <= 8) || category == 12 || category == 13 || category == 14 || category == 19)
        return {goods, wh, qty};
    switch (category) {
    case 9: return {goods, {"CKID", "调出仓库不能为空值!"}, {"CKID2", "调入仓库不能为空值!"}, qty};
    case 10: return {goods, wh};
    case DJLB::AssemblyOut: return {goods, {"CKID", "出库仓库不能为空值!"}, qty};
    case DJLB::AssemblyIn: return {goods, {"CKID", "入库仓库不能为空值!"}, qty};
    case 17: case 18: return {{"KMID", "会计科目不能为空值!"}, {"JE", "金额不能为空值!"}};
    default: return {};
    }
}

// An ID of 0 means not chosen, while SL and JE are missing only when they hold no value: an
// entered quantity of 0 passes. A field name unknown here counts as present.
bool missing(const DocLine &l, const char *field)
{
    const QLatin1StringView f(field);
    if (f == "HPID"_L1) return l.HPID == 0;
    if (f == "CKID"_L1) return l.CKID == 0;
    if (f == "CKID2"_L1) return l.CKID2 == 0;
    if (f == "SL"_L1) return !l.SL.has_value();
    if (f == "KMID"_L1) return l.KMID == 0;
    if (f == "JE"_L1) return !l.JE.has_value();
    return false;
}

// Whether the document is stored as audited now (false for a new one).
bool storedAudited(const Document &doc, bool *ok)
{
    *ok = true;
    // A new document has no row to read, so the answer is false with `ok` left true.
    if (doc.header.ID == 0)
        return false;
    const QVariant v = SqlScalar(u"SELECT SH FROM DJ WHERE ID=?"_s, {doc.header.ID}, ok);
    return *ok && v.toInt() != 0;
}

// The stored quantities of the document's lines per source line, while it is stored audited:
// what its posting already added to the source's counter.
bool ownStoredPerSource(const Document &doc, QHash<qint64, double> &out)
{
    out.clear();
    bool ok = false;
    // Not audited is a success with an empty map; only a failed read returns false.
    if (!storedAudited(doc, &ok))
        return ok;
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT L.YDID, SUM(L.SL) FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=? AND L.YDID<>0 GROUP BY L.YDID"_s,
                 {doc.header.ID}))
        return false;
    while (q.next())
        out[q.value(0).toLongLong()] = Num(q.value(1));
    return true;
}

// Both sides are rounded to four decimals, so that the noise of summed doubles does not refuse an
// equal quantity.
bool exceeds(double a, double b) { return Round4(a) > Round4(b); }

// Lines against what their source lines leave open: counter is SHSL or THSL. Reports every
// offender (collect) or the first one.
Refusal checkAgainstSource(const Document &doc, const QString &counter, const QString &caption, bool collect)
{
    // Example: a source line of 10 has a counter of 6, of which 4 came from this document as
    // stored. New lines of 5 and 4 find 10 - 6 + 4 = 8 open, then 8 - 5 = 3, so the second is
    // refused.
    QHash<qint64, double> addBack;
    if (!ownStoredPerSource(doc, addBack))
        return Refusal::failure();
    const QList<int> rows = rowNumbers(doc.lines);
    QHash<qint64, double> used;
    QStringList found;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        if (l.YDID == 0)
            continue;
        QSqlQuery q;
        // `counter` is a column name and cannot be bound as a parameter; it must come from the
        // constants passed in this file, never from input.
        if (!OpenSQL(q, u"SELECT SL, %1 FROM DJL WHERE ID=?"_s.arg(counter), {l.YDID}))
            return Refusal::failure();
        // A source line that is not found leaves 0 open, which refuses a positive quantity unless
        // this document's own stored part covers it.
        double open = 0;
        if (q.next())
            open = Num(q.value(0)) - Num(q.value(1));
        open += addBack.value(l.YDID) - used.value(l.YDID);
        // Added before the test, so a refused line also uses up its source for the lines after it.
        used[l.YDID] += l.sl();
        if (!exceeds(l.sl(), open))
            continue;
        const QString text = rowText(rows[i]) + u"本次数量["_s + NumText(l.sl()) + u"]大于"_s + caption + u"["_s
            + NumText(open) + u"]，不能继续。"_s;
        // Only the single message carries the line index for the cursor; the list gathers texts
        // alone.
        if (!collect)
            return Refusal::message(text, i);
        found << text;
    }
    return found.isEmpty() ? Refusal() : Refusal::list(found);
}

// Stored lines against the counter their sources' documents have built on them.
Refusal checkNotBelowCounter(const Document &doc, const QString &counter, const QString &caption, bool collect)
{
    const QList<int> rows = rowNumbers(doc.lines);
    QStringList found;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        // A line not stored yet has no counter that other documents could have raised.
        if (l.ID == 0)
            continue;
        bool ok = false;
        const double done = Num(SqlScalar(u"SELECT %1 FROM DJL WHERE ID=?"_s.arg(counter), {l.ID}, &ok));
        if (!ok)
            return Refusal::failure();
        // With 6 already counted on the line, lowering its quantity to 5 is refused and 6 still
        // passes.
        if (!exceeds(done, l.sl()))
            continue;
        const QString text = rowText(rows[i]) + u"本次数量["_s + NumText(l.sl()) + u"]小于"_s + caption + u"["_s
            + NumText(done) + u"]，不能继续。"_s;
        if (!collect)
            return Refusal::message(text, i);
        found << text;
    }
    return found.isEmpty() ? Refusal() : Refusal::list(found);
}

}  // namespace

namespace {

// The lines of one set (`set` is the category, or 0 for all lines); rows count all lines.
Refusal validateSet(const QList<DocLine> &lines, int category, int set)
{
    QList<int> rows;
    for (int i = 0; i < lines.size(); ++i)
        if (set == 0 || lines[i].DJLB == set)
            rows << i;
    Refusal r;
    // Without rows the loop below does not run, so this refusal stands as the answer.
    if (rows.isEmpty())
        r = Refusal::message(u"表身必须录入数据,请检查!"_s);
    const QList<FieldRule> rules = rulesFor(category);
    // A line's refusal names it as its grid numbers it ("第3行：货品不能为空值!"): the cursor
    // stands on it too, but among many lines the eye should not have to look for it.
    for (int n = 0; n < rows.size() && !r.refused(); ++n) {
        // `n` numbers the line within its set for the message, while `i` is its place in the whole
        // list, which the refusal needs to find it.
        const int i = rows[n];
        const DocLine &l = lines[i];
        const QString row = rowText(n + 1) + u"："_s;
        for (const FieldRule &f : rules) {
            if (missing(l, f.field)) {
                r = Refusal::message(row + QString::fromUtf8(f.message), i, QString::fromLatin1(f.field));
                break;
            }
        }
        // A transfer within one warehouse moves nothing and only muddles its history.
        if (!r.refused() && category == DJLB::Transfer && l.CKID == l.CKID2)
            r = Refusal::message(row + u"调出仓库与调入仓库不能相同!"_s, i, u"CKID2"_s);
    }
    // Tells the caller which set the refusal belongs to, as row numbers start again in each set.
    r.lineSet = set;
    return r;
}

}  // namespace

Refusal ValidateDocLines(const QList<DocLine> &lines, int category)
{
    // An assembly takes goods out and brings goods in: each set needs its lines, checked apart.
    if (category == DJLB::Assembly) {
        // The incoming set is looked at only once the outgoing one has passed, so one refusal is
        // shown at a time.
        const Refusal out = validateSet(lines, DJLB::AssemblyOut, DJLB::AssemblyOut);
        return out.refused() ? out : validateSet(lines, DJLB::AssemblyIn, DJLB::AssemblyIn);
    }
    return validateSet(lines, category, 0);
}

// The two checks around orders list all offending lines at once; the two around returns stop at
// the first and point to it.
Refusal CheckOrderQtyNotBelowReceived(const Document &doc) { return checkNotBelowCounter(doc, u"SHSL"_s, u"收货数量"_s, true); }

Refusal CheckQtyAgainstOrder(const Document &doc) { return checkAgainstSource(doc, u"SHSL"_s, u"可收货数量"_s, true); }

Refusal CheckQtyNotBelowReturned(const Document &doc) { return checkNotBelowCounter(doc, u"THSL"_s, u"退货数量"_s, false); }

Refusal CheckReturnQtyAgainstSource(const Document &doc) { return checkAgainstSource(doc, u"THSL"_s, u"可退数量"_s, false); }

// Each source line must belong to an audited document of the expected category and of this
// document's DWID. One query fetches the lines that meet all of this, and a line whose source is
// not among them is refused, whatever the cause.
Refusal CheckSourceLines(const Document &doc)
{
    const int source = SourceCategory(doc.header.DJLB);
    if (source == 0)
        return Refusal();
    QList<qint64> ids;
    for (const DocLine &l : doc.lines)
        if (l.YDID != 0 && !ids.contains(l.YDID))
            ids << l.YDID;
    // Nothing refers to a source, so there is nothing to look up.
    if (ids.isEmpty())
        return Refusal();
    // The header row of the source line's document: its money rows share the ZDBH. "+0" keeps
    // SQLite from reading every header of the category or partner by its index, rather than the
    // few lines by their IDs and their headers by ZDBH.
    BoundSql s{u"SELECT DL.ID FROM DJL DL JOIN DJ D ON D.ZDBH=DL.ZDBH WHERE D.DJLB+0=? AND D.SH<>0 AND D.DWID+0=?"_s,
               {source, doc.header.DWID}};
    AppendInCondition(s, u"DL.ID"_s, ids);
    QSqlQuery q;
    if (!OpenSQL(q, s.sql, s.params))
        return Refusal::failure();
    QSet<qint64> sound;
    while (q.next())
        sound.insert(q.value(0).toLongLong());
    const QList<int> rows = rowNumbers(doc.lines);
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        if (l.YDID != 0 && !sound.contains(l.YDID))
            return Refusal::message(rowText(rows[i]) + u"的源单据已删除、未审核或不属于当前单位，不能继续。"_s, i);
    }
    return Refusal();
}

// The source's quantity less what was returned, plus what this document itself returned: 10 - 6 +
// 4 = 8. No value comes back when the read fails or the source line does not exist, which callers
// must tell apart from 0.
Amount ReturnableQty(qint64 sourceLineId, const QString &zdbh)
{
    // The document's own lines count back only while its header (not a money row under the same
    // link key) is stored audited.
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT S.SL, S.THSL, (SELECT SUM(L.SL) FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB=L.DJLB "
                    "WHERE L.ZDBH=? AND L.YDID=S.ID AND H.SH<>0) FROM DJL S WHERE S.ID=?"_s,
                 {zdbh, sourceLineId})
        || !q.next())
        return std::nullopt;
    return Round4(Num(q.value(0)) - Num(q.value(1)) + Num(q.value(2)));
}

// The setting FKC says whether stock may go below zero; when it is on, the check is skipped.
Refusal CheckStockEnough(const Document &doc) { return CheckStockEnough(doc, LoadBoolSetting(u"FKC"_s)); }

Refusal CheckStockEnough(const Document &doc, bool negativeAllowed)
{
    if (negativeAllowed)
        return Refusal();
    // What the stored version of an audited document took out is already gone from KC, so it is
    // given back per warehouse and goods before the new lines are weighed.
    QHash<StockKey, double> addBack;
    bool ok = false;
    if (storedAudited(doc, &ok)) {
        QSqlQuery q;
        if (!OpenSQL(q, u"SELECT L.DJLB, L.HPID, L.CKID, L.SL, L.DWID FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=?"_s,
                     {doc.header.ID}))
            return Refusal::failure();
        while (q.next()) {
            // Only outgoing lines count, here and below: goods the same document brings in do not
            // cover what it takes out.
            if (StockSign(q.value(0).toInt()) >= 0)
                continue;
            const qint64 hpid = q.value(1).toLongLong();
            // Lines may be entered in different units, so quantities are converted by the unit's
            // ratio before they meet the stock row.
            const double ratio = GetUnitRatio(hpid, q.value(4).toLongLong());
            addBack[StockKey{q.value(2).toLongLong(), hpid}] += Num(q.value(3)) * ratio;
        }
    } else if (!ok) {
        return Refusal::failure();
    }
    // Needed per pair, and the row where the need first passes the stock.
    QHash<StockKey, double> need;
    // QHash has no fixed order; this list keeps the messages in the order of the lines.
    QList<StockKey> order;
    QHash<StockKey, int> firstShort;
    const QList<int> rows = rowNumbers(doc.lines);
    QHash<StockKey, double> stock;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        if (StockSign(l.DJLB) >= 0 || l.HPID == 0)
            continue;
        const StockKey p{l.CKID, l.HPID};
        if (!need.contains(p)) {
            order << p;
            // Read once per pair, at its first line; later lines of the pair only add to the need.
            stock[p] = Num(SqlScalar(u"SELECT SL FROM KC WHERE HPID=? AND CKID=?"_s, {l.HPID, l.CKID}, &ok)) + addBack.value(p);
            if (!ok)
                return Refusal::failure();
        }
        need[p] += BaseQty(l);
        // With 10 in stock and lines of 6, 5 and 2, the need passes it at row 2 (11). That row is
        // kept, while the message gives the whole need of 13.
        if (!firstShort.contains(p) && exceeds(need[p], stock[p]))
            firstShort[p] = rows[i];
    }
    QStringList found;
    for (const StockKey &p : order) {
        if (!firstShort.contains(p))
            continue;
        const QString hpmc = SqlScalar(u"SELECT HPMC FROM HP WHERE ID=?"_s, {p.hpid}).toString();
        const QString ckmc = SqlScalar(u"SELECT CKMC FROM CK WHERE ID=?"_s, {p.ckid}).toString();
        found << rowText(firstShort[p]) + u",货品("_s + hpmc + u"),仓库("_s + ckmc + u"),库存数量为("_s
                + NumText(stock[p]) + u")小于单据数量("_s + NumText(need[p]) + u")"_s;
    }
    return found.isEmpty() ? Refusal() : Refusal::list(found);
}

// Refuses when taking back what the document brought in, or replacing it with the new lines when
// `applying`, would leave stock negative. KC must be read with the stored lines already reversed,
// since the sums below add those lines to it to get the earlier stock.
Refusal CheckReversalLeavesStock(const Document &doc, bool applying)
{
    if (doc.header.ID == 0 || LoadBoolSetting(u"FKC"_s))
        return Refusal();
    struct Flow {
        double in = 0, out = 0;
        int row = 0;  // the first line bringing the goods in
    };
    QHash<StockKey, Flow> stored, again;
    QList<StockKey> order;
    // A transfer counts twice: into CKID2 and, through its negative sign, out of CKID. Only pairs
    // that the stored lines bring goods into reach `order` and are checked.
    auto add = [](QHash<StockKey, Flow> &flows, const DocLine &l, double base, int row, QList<StockKey> *firstIn) {
        const int sign = StockSign(l.DJLB);
        const bool transfer = StockKindOf(l.DJLB).move == StockMove::Across;
        if (l.HPID == 0 || sign == 0)
            return;
        if (transfer || sign > 0) {
            const StockKey p{transfer ? l.CKID2 : l.CKID, l.HPID};
            // The reference ends with this block because the insertion below may move the hash's
            // entries.
            Flow &f = flows[p];
            if (f.in == 0 && f.row == 0) {
                f.row = row;
                if (firstIn && !firstIn->contains(p))
                    *firstIn << p;
            }
            f.in += base;
        }
        if (sign < 0)
            flows[StockKey{l.CKID, l.HPID}].out += base;
    };
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT L.* FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=? ORDER BY L.ID"_s, {doc.header.ID}))
        return Refusal::failure();
    QList<DocLine> lines;
    while (q.next())
        lines << ReadLineRow(q);
    const QList<int> rows = rowNumbers(lines);
    for (int i = 0; i < lines.size(); ++i)
        add(stored, lines[i], BaseQty(lines[i]), rows[i], &order);
    if (applying)
        for (const DocLine &l : doc.lines)
            add(again, l, BaseQty(l), 0, nullptr);
    QStringList found;
    for (const StockKey &p : std::as_const(order)) {
        bool ok = false;
        const double now = Num(SqlScalar(u"SELECT SL FROM KC WHERE HPID=? AND CKID=?"_s, {p.hpid, p.ckid}, &ok));
        if (!ok)
            return Refusal::failure();
        const Flow s = stored.value(p), a = again.value(p);
        // Example: the stored lines brought in 10 and KC now says -4. Before is 6; new lines of 7
        // give 3 and pass, while none at all leave -4 and are refused as 6 being less than 10.
        const double before = Round4(now + s.in - s.out), after = Round4(now + a.in - a.out);
        // Stock that was already negative does not block a change that leaves it no lower.
        if (after >= 0 || after >= before)
            continue;
        const QString hpmc = SqlScalar(u"SELECT HPMC FROM HP WHERE ID=?"_s, {p.hpid}).toString();
        const QString ckmc = SqlScalar(u"SELECT CKMC FROM CK WHERE ID=?"_s, {p.ckid}).toString();
        found << rowText(s.row) + u",货品("_s + hpmc + u"),仓库("_s + ckmc + u"),库存数量为("_s + NumText(before)
                + u")小于单据数量("_s + NumText(Round4(before - after)) + u")"_s;
    }
    return found.isEmpty() ? Refusal() : Refusal::list(found);
}

// Each line settles part of the document in YDID. Amounts carry a sign, so both the size and the
// direction must agree with what is still open; the first offending line ends the check.
Refusal CheckSettlementAmounts(const Document &doc)
{
    bool ok = false;
    const bool audited = storedAudited(doc, &ok);
    if (!ok)
        return Refusal::failure();
    QHash<qint64, double> used;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        const QString row = rowText(i + 1);
        if (l.YDID == 0)
            return Refusal::message(row + u"没有选择结算的单据，不能继续。"_s, i);
        QSqlQuery q;
        if (!OpenSQL(q, u"SELECT DJLB, WJSJE FROM DJ WHERE ID=?"_s, {l.YDID}))
            return Refusal::failure();
        double open = 0;
        if (q.next()) {
            // TradeSign gives the stored unsettled amount the direction of its document's
            // category, to compare with the signed amount of the line.
            open = TradeSign(q.value(0).toInt()) * Num(q.value(1));
        }
        if (audited && l.ID != 0) {
            // The line's stored amount has already lowered WJSJE: with 50 left and 30 settled by
            // this line, up to 80 may be entered.
            open += Num(SqlScalar(u"SELECT BCJSJE FROM DJL WHERE ID=? AND ZDBH=?"_s, {l.ID, doc.header.ZDBH}, &ok));
            if (!ok)
                return Refusal::failure();
        }
        open = Round4(open - used.value(l.YDID));
        const double b = Round4(l.BCJSJE);
        used[l.YDID] += b;
        // Sizes are compared first, so -100 open against 40 passes here and is caught by the
        // direction test below.
        if (std::abs(open) < std::abs(b))
            return Refusal::message(row + u"本次结算金额["_s + NumText(b) + u"]大于未结算金额["_s + NumText(open)
                                        + u"]，不能继续。"_s,
                                    i);
        if ((b > 0 && open < 0) || (b < 0 && open > 0))
            return Refusal::message(row + u"本次结算金额["_s + NumText(b) + u"]与未结算金额["_s + NumText(open)
                                        + u"]的方向不一致，不能继续。"_s,
                                    i);
    }
    return Refusal();
}

}  // namespace kalmor
