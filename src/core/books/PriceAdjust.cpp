/*
 * Checks the lines of a price adjustment in one pass and returns the first duplicate, or a list of
 * the lines that cannot be applied. A repeated goods and warehouse pair ends the pass at once,
 * dropping whatever the list holds by then. The current stock is read only when applying.
 */
#include "core/books/PriceAdjust.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/books/StockPosting.h"

#include <QHash>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

QString nameOf(const QString &sql, qint64 id) { return SqlScalar(sql, {id}).toString(); }

QString pairText(int row, qint64 hpid, qint64 ckid)
{
    return u"第"_s + QString::number(row) + u"行,货品("_s + nameOf(u"SELECT HPMC FROM HP WHERE ID=?"_s, hpid)
        + u"),仓库("_s + nameOf(u"SELECT CKMC FROM CK WHERE ID=?"_s, ckid) + u")"_s;
}

}  // namespace

Refusal CheckPriceAdjustLines(const Document &doc, bool applying)
{
    QHash<std::pair<qint64, qint64>, int> first;  // (goods, warehouse) -> first row
    QStringList empty;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocLine &l = doc.lines[i];
        // A line still lacking its goods or warehouse has no pair to compare and no stock to read.
        if (l.HPID == 0 || l.CKID == 0)
            continue;
        const auto key = std::pair(l.HPID, l.CKID);
        // Indexes count from 0 and the message from 1: a pair at indexes 0 and 3 is reported as
        // row 4 repeating row 1.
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
        // Rounding comes first, so a leftover quantity such as 0.00004 counts as no stock.
        if (Round4(qty) <= 0)
            empty << pairText(i + 1, l.HPID, l.CKID) + u",库存数量为("_s + NumText(qty) + u"),不能调价。"_s;
        // A new value below 0 (typed against a stock below 0, applied once goods came in) would
        // send every later line out at a negative cost.
        else if (Round4(l.ZHDJ) < 0 || (Round4(l.ZHJE) < 0 && l.SL > 0))
            empty << pairText(i + 1, l.HPID, l.CKID) + u",调整后单价或金额为负数,不能调价。"_s;
    }
    return empty.isEmpty() ? Refusal() : Refusal::list(empty);
}

}  // namespace kalmor
