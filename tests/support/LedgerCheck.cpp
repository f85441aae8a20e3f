/*
 * Runs the summary's statement once per warehouse and once without a warehouse condition, folds
 * its rows into totals per goods item, and compares those with totals read from KC and, if given,
 * from the reference. Units are brought to base units first, since the summary may hold several
 * rows for one goods item. Mismatches and failed statements are added as texts to one list, which
 * is the result.
 */
#include "LedgerCheck.h"

#include "core/books/ReportSql.h"
#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "inventory/StockReports.h"

#include <QSqlRecord>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kalmor::test {

namespace {

struct Totals {
    double q = 0, v = 0;
};

// The tolerances are half a unit of the last digit compared: 0.00005 for a quantity to 4 decimals,
// 0.005 for an amount to the cent.
bool agree(const Totals &a, double q, double v) { return std::abs(a.q - q) < 0.00005 && std::abs(a.v - v) < 0.005; }

// The base units of one unit of each goods item's unit (the higher slot where two carry it).
QHash<QPair<qint64, qint64>, double> unitRatios()
{
    QHash<QPair<qint64, qint64>, double> out;
    // The ascending XM matters: insert replaces an earlier entry of the same key, so the higher
    // slot wins. Slot 0 counts as 1 whatever its DWGX holds.
    for (const QSqlRecord &r : SqlRecords(u"SELECT HPID, DWID, XM, DWGX FROM DDW WHERE DWID IS NOT NULL ORDER BY XM"_s))
        out.insert({r.value(0).toLongLong(), r.value(1).toLongLong()}, r.value(2).toInt() == 0 ? 1.0 : Num(r.value(3)));
    return out;
}

}  // namespace

QStringList LedgerDiffersFromStock(const QMap<RowKey, RefRow> *reference)
{
    QStringList out;
    ui::ReportKind k = KCHZKind();
    QString warehouseColumn;
    for (const ui::ReportFilter &f : std::as_const(k.filters))
        if (f.box == ui::FilterBox::Warehouse)
            warehouseColumn = f.column;
    // The two figures get fixed aliases because they are read back by name below, whatever
    // expressions the report's columns hold.
    const QStringList select = k.keys + QStringList{stock::ColumnOf(k.columns, u"SL"_s)->sql + u" AS SL"_s,
                                                    stock::ColumnOf(k.columns, u"JE"_s)->sql + u" AS JE"_s};
    const QHash<QPair<qint64, qint64>, double> ratios = unitRatios();
    // The summary's rows by goods: in base units, added up over the units.
    const auto summary = [&](const QList<ReportCondition> &filters) {
        QHash<qint64, Totals> byGoods;
        const BoundSql s = BuildReportStatement(k.sql, select, filters);
        bool ok = false;
        const QList<QSqlRecord> rows = SqlRecords(s.sql, s.params, &ok);
        if (!ok)
            out << u"the summary's statement failed: "_s + s.sql;
        for (const QSqlRecord &r : rows) {
            const qint64 hpid = r.value(u"HPID"_s).toLongLong(), dwid = r.value(u"DWID"_s).toLongLong();
            Totals &t = byGoods[hpid];
            // With a box of 12, a row of 2 boxes and a row of 3 pieces give 2 * 12 + 3 * 1 = 27. A
            // unit found in no slot counts as 1.
            t.q += Num(r.value(u"SL"_s)) * ratios.value({hpid, dwid}, 1.0);
            t.v += Num(r.value(u"JE"_s));
        }
        return byGoods;
    };

    QMap<RowKey, Totals> stock;
    for (const QSqlRecord &r : SqlRecords(u"SELECT CKID, HPID, SL, JE FROM KC"_s))
        stock.insert(RowKey(r.value(0).toLongLong(), r.value(1).toLongLong()), Totals{Num(r.value(2)), Num(r.value(3))});
    QHash<qint64, Totals> allStock, allReference;
    for (auto it = stock.cbegin(); it != stock.cend(); ++it)
        allStock[it.key().second].q += it->q, allStock[it.key().second].v += it->v;
    if (reference)
        for (auto it = reference->cbegin(); it != reference->cend(); ++it)
            allReference[it.key().second].q += it->q, allReference[it.key().second].v += it->v;

    QList<qint64> goods;
    // The goods are taken from HP, not from either side's rows, so an item missing on one side is
    // still compared, as 0 worth 0.
    for (const QSqlRecord &r : SqlRecords(u"SELECT ID FROM HP"_s))
        goods << r.value(0).toLongLong();
    const auto compare = [&](const QString &where, const QHash<qint64, Totals> &rows, const auto &stockOf,
                             const auto &referenceOf) {
        for (const qint64 hpid : std::as_const(goods)) {
            const Totals got = rows.value(hpid), kc = stockOf(hpid);
            if (!agree(got, kc.q, kc.v))
                out << u"库存汇总表 of %1, goods %2: %3 / %4 where KC holds %5 / %6"_s.arg(where).arg(hpid)
                           .arg(got.q).arg(Round4(got.v)).arg(kc.q).arg(Round4(kc.v));
            // This must come before referenceOf is called, since the per-warehouse one
            // dereferences the reference pointer.
            if (!reference)
                continue;
            const Totals ref = referenceOf(hpid);
            if (!agree(got, ref.q, ref.v))
                out << u"库存汇总表 of %1, goods %2: %3 / %4 where the rule gives %5 / %6"_s.arg(where).arg(hpid)
                           .arg(got.q).arg(Round4(got.v)).arg(ref.q).arg(Round4(ref.v));
        }
    };
    for (const QSqlRecord &r : SqlRecords(u"SELECT ID FROM CK ORDER BY ID"_s)) {
        const qint64 ckid = r.value(0).toLongLong();
        compare(u"warehouse %1"_s.arg(ckid), summary({IdCondition(warehouseColumn, ckid)}),
                [&](qint64 hpid) { return stock.value(RowKey(ckid, hpid)); },
                [&](qint64 hpid) {
                    const RefRow ref = reference->value(RowKey(ckid, hpid));
                    return Totals{ref.q, ref.v};
                });
    }
    // An empty condition list leaves the warehouse open, so the summary is held against the sums
    // over all warehouses.
    compare(u"every warehouse"_s, summary({}), [&](qint64 hpid) { return allStock.value(hpid); },
            [&](qint64 hpid) { return allReference.value(hpid); });
    return out;
}

}  // namespace kalmor::test
