#include "core/PriceAdjust.h"

#include "core/Money.h"
#include "core/Sql.h"
#include "core/StockPosting.h"

#include <QHash>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

using F = LineField;

Amount at(F f, double v) { return RoundTo(v, LineFieldScale(f)); }

QString nameOf(const QString &sql, qint64 id) { return SqlScalar(sql, {id}).toString(); }

QString pairText(int row, qint64 hpid, qint64 ckid)
{
    return u"第"_s + QString::number(row) + u"行,货品("_s + nameOf(u"SELECT HPMC FROM HP WHERE ID=?"_s, hpid)
        + u"),仓库("_s + nameOf(u"SELECT CKMC FROM CK WHERE ID=?"_s, ckid) + u")"_s;
}

}  // namespace

QList<LineField> PriceAdjustRecalc(LineValues &line, LineField changed)
{
    const double sl = Val(line.SL);
    switch (changed) {
    case F::SL:
        line.JE = at(F::JE, sl * Val(line.DJ));
        if (!line.ZHDJ)
            return {F::JE};
        line.ZHJE = at(F::ZHJE, sl * *line.ZHDJ);
        return {F::JE, F::ZHJE};
    case F::ZHDJ:
        line.ZHJE = at(F::ZHJE, sl * Val(line.ZHDJ));
        return {F::ZHJE};
    case F::ZHJE:
        // No quantity gives no unit value; the new value stands on its own.
        line.ZHDJ = sl == 0 ? Amount() : at(F::ZHDJ, Val(line.ZHJE) / sl);
        return {F::ZHDJ};
    default:
        return {};
    }
}

bool LoadStockValues(LineValues &line)
{
    double qty = 0, value = 0;
    if (line.HPID != 0 && !ReadStockRow(line.HPID, line.CKID, qty, value))
        return false;
    line.SL = at(F::SL, qty);
    line.DJ = qty == 0 ? Amount() : at(F::DJ, value / qty);
    line.JE = at(F::JE, value);
    if (line.ZHDJ)
        PriceAdjustRecalc(line, F::ZHDJ);
    else if (line.ZHJE)
        PriceAdjustRecalc(line, F::ZHJE);
    return true;
}

Refusal CheckPriceAdjustLines(const Document &doc, bool applying)
{
    QHash<std::pair<qint64, qint64>, int> first;  // (goods, warehouse) -> first row
    QStringList empty;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        if (l.HPID == 0 || l.CKID == 0)
            continue;
        const auto key = std::pair(l.HPID, l.CKID);
        if (first.contains(key))
            return Refusal::message(pairText(i + 1, l.HPID, l.CKID) + u"与第"_s + QString::number(first[key] + 1)
                                        + u"行重复,不能继续。"_s,
                                    i, u"HPID"_s);
        first.insert(key, i);
        double qty = 0, value = 0;
        if (!applying)
            continue;
        if (!ReadStockRow(l.HPID, l.CKID, qty, value))
            return Refusal::failure();
        if (Round4(qty) <= 0)
            empty << pairText(i + 1, l.HPID, l.CKID) + u",库存数量为("_s + NumText(qty) + u"),不能调价。"_s;
    }
    return empty.isEmpty() ? Refusal() : Refusal::list(empty);
}

bool PostPriceAdjust(qint64 docId, int direction)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!h)
        return ok;
    // Read whole before the first write: the lines' own amounts are rewritten below, and a line
    // read while that happens could come back a second time from an index holding them (SQLite
    // steps through the rows as it finds them) and be applied twice.
    const QList<QSqlRecord> rows =
        SqlRecords(u"SELECT L.ID, L.HPID, L.CKID, L.SL, L.ZHDJ, L.ZHJE, L.JE, L.DWID, "
                   "(SELECT CASE WHEN D.XM=0 THEN 1 ELSE D.DWGX END FROM DDW D WHERE D.HPID=L.HPID AND D.DWID=L.DWID "
                   "AND D.XM BETWEEN 0 AND 2 ORDER BY D.XM DESC LIMIT 1), "
                   "(SELECT D.DWID FROM DDW D WHERE D.HPID=L.HPID AND D.XM=0) "
                   "FROM DJL L WHERE L.ZDBH=? AND L.DJLB=? ORDER BY L.CKID, L.HPID, L.ID"_s,  // stock rows in key order
                   {h->ZDBH, DJLB::PriceAdjust}, &ok);
    if (!ok)
        return false;
    for (const QSqlRecord &q : rows) {
        const qint64 id = q.value(0).toLongLong(), hpid = q.value(1).toLongLong(), ckid = q.value(2).toLongLong();
        if (hpid == 0 || ckid == 0)
            continue;
        double zhje = Num(q.value(5)), je = Num(q.value(6));
        if (direction == 1) {
            double qty = 0, value = 0;
            if (!ReadStockRow(hpid, ckid, qty, value))
                return false;
            const double ratio = q.value(8).isNull() ? 1.0 : Num(q.value(8));
            const double typedFor = Round2(Num(q.value(3)) * ratio);
            // The new value entered stands while it is for the quantity in stock; for another
            // quantity the new unit value decides.
            if (typedFor != Round2(qty) && !q.value(4).isNull())
                zhje = Round4(Num(q.value(4)) * qty);
            je = Round4(value);
            const QVariant base = q.value(9).isNull() ? q.value(7) : q.value(9);
            if (!ExecSQLText(u"UPDATE DJL SET SL=?, DWID=?, DJ=?, JE=?, ZHJE=? WHERE ID=?"_s,
                             {Round2(qty), base, qty == 0 ? QVariant() : QVariant(Round4(value / qty)), je, zhje, id}))
                return false;
        }
        // The adjustment is the new value minus the old value of the stock row, both in money.
        const double v = Round4(zhje - je);
        const bool done = direction == 1
            ? ExecSQLText(u"INSERT INTO KC (CKID,HPID,JE) VALUES (?,?,?) ON CONFLICT (CKID,HPID) DO UPDATE SET "
                          "JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4)"_s,
                          {ckid, hpid, v})
            : ExecSQLText(u"UPDATE KC SET JE=ROUND(COALESCE(JE,0)-?,4) WHERE CKID=? AND HPID=?"_s, {v, ckid, hpid});
        if (!done)
            return false;
    }
    return true;
}

}  // namespace kalmor
