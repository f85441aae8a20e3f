#include "core/books/PriceAdjust.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/books/StockPosting.h"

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

}  // namespace kalmor
