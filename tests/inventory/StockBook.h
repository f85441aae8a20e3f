#pragma once
// A small book of audited (and a few unaudited) stock documents of every kind, written straight
// into DJ and DJL as the stock documents store them, for the stock reports: the reports read
// what is stored and nothing else.
#include "AcctFixture.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace kalmor::test {

struct StockLine {
    int djlb = 0;  // 0: the header's category
    qint64 hpid = 0, ckid = 0, ckid2 = 0, dwid = 0;
    double sl = 0, dj = 0, je = 0, zhdj = 0, zhje = 0, fsl = 0;
    std::optional<double> cbje;  // the line's cost; none: its amount, as stock documents keep them
};

struct StockBook {
    qint64 ge = 0, xiang = 0, goodsA = 0, goodsB = 0, goodsG = 0, main = 0, branch = 0;
    qint64 supplier = 0, customer = 0, clerk = 0;
    QHash<QString, qint64> id;  // header IDs by document number

    // Writes one header and its lines; the document number is its name.
    bool add(const QString &name, int djlb, const QDate &day, bool audited, qint64 dwid, qint64 ckid, qint64 ckid2,
             const QList<StockLine> &lines)
    {
        double total = 0;
        for (const StockLine &l : lines)
            total += l.je;
        const qint64 h = InsertReturningId(
            QStringLiteral("INSERT INTO DJ (DJBH,ZDBH,DJRQ,DJLB,DWID,CKID,CKID2,JBRID,JE,SH) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?) RETURNING ID"),
            {name, name + QStringLiteral("Z"), day, djlb, dwid ? QVariant(dwid) : QVariant(), ckid, ckid2 ? QVariant(ckid2) : QVariant(),
             clerk, total, audited ? 1 : 0});
        if (h <= 0)
            return false;
        id.insert(name, h);
        for (const StockLine &l : lines) {
            if (!ExecSQLText(QStringLiteral("INSERT INTO DJL (ZDBH,DJLB,HPID,CKID,CKID2,DWID,SL,DJ,JE,ZHDJ,ZHJE,FSL,CBJE) "
                                            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                             {name + QStringLiteral("Z"), l.djlb ? l.djlb : djlb, l.hpid, l.ckid,
                              l.ckid2 ? QVariant(l.ckid2) : QVariant(), l.dwid, l.sl, l.dj, l.je, l.zhdj, l.zhje, l.fsl,
                              l.cbje.value_or(l.je)}))
                return false;
        }
        return true;
    }
};

// Documents (this month unless said otherwise; A in 个 unless said otherwise):
//   QR1 other stock-in from the supplier to the main warehouse: A 10 (50), A 2 箱 (120, 1 in the
//       secondary unit), B 4 (8); QR2 the same, unaudited, to the branch: A 3 (15); QR3 last
//       month: B 1 (2)
//   QC1 other stock-out to the customer: A 5 (25)
//   DB1 transfer main -> branch: A 4 (20); DB2 branch -> main: B 1 (2)
//   TJ1 price adjustment in main: A 10 from 5 to 6 (50 -> 60)
//   ZZ1 assembly: A 2 out of main (10), B 1 into branch (10)
//   BS1 loss in main: B 1 (2); BY1 surplus in branch: A 1 (5); PD1 count of main: A 9
//   QCK1 opening stock from the supplier into main: A 8 (40)
//   JH1 purchase receipt of G 8 at 5 less 10 % (40, cost 36, 2 in the secondary unit); XS1 sale
//       of G 5 at 7 (35, cost 26.50, 1 in the secondary unit), both in main
inline StockBook makeStockBook()
{
    StockBook b;
    b.ge = addUnit(QStringLiteral("个"));
    b.xiang = addUnit(QStringLiteral("箱"));
    b.goodsA = addGoods(QStringLiteral("电钻"), b.ge, b.xiang, 12);
    b.goodsB = addGoods(QStringLiteral("螺丝"), b.ge);
    b.goodsG = addGoods(QStringLiteral("样品"), b.ge);
    b.main = addWarehouse(QStringLiteral("总仓"));
    b.branch = addWarehouse(QStringLiteral("分仓"));
    b.supplier = addPartner(QStringLiteral("华东五金"), 2);
    b.customer = addPartner(QStringLiteral("江南商贸"), 1);
    b.clerk = addRow(QStringLiteral("INSERT INTO ZY (ZYBH,ZYXM) VALUES ('001','王平') RETURNING ID"), {});
    const QDate today = QDate::currentDate(), lastMonth = today.addMonths(-1);
    const qint64 A = b.goodsA, B = b.goodsB, G = b.goodsG, M = b.main, R = b.branch;
    using namespace DJLB;
    bool ok = true;
    ok = ok && b.add(QStringLiteral("QR1"), OtherIn, today, true, b.supplier, M, 0,
                     {{0, A, M, 0, b.ge, 10, 5, 50}, {0, A, M, 0, b.xiang, 2, 60, 120, 0, 0, 1}, {0, B, M, 0, b.ge, 4, 2, 8}});
    ok = ok && b.add(QStringLiteral("QR2"), OtherIn, today, false, b.supplier, R, 0, {{0, A, R, 0, b.ge, 3, 5, 15}});
    ok = ok && b.add(QStringLiteral("QR3"), OtherIn, lastMonth, true, b.supplier, M, 0, {{0, B, M, 0, b.ge, 1, 2, 2}});
    ok = ok && b.add(QStringLiteral("QC1"), OtherOut, today, true, b.customer, M, 0, {{0, A, M, 0, b.ge, 5, 5, 25}});
    ok = ok && b.add(QStringLiteral("DB1"), Transfer, today, true, 0, M, R, {{0, A, M, R, b.ge, 4, 5, 20}});
    ok = ok && b.add(QStringLiteral("DB2"), Transfer, today, true, 0, R, M, {{0, B, R, M, b.ge, 1, 2, 2}});
    ok = ok && b.add(QStringLiteral("TJ1"), PriceAdjust, today, true, 0, M, 0, {{0, A, M, 0, b.ge, 10, 5, 50, 6, 60}});
    ok = ok && b.add(QStringLiteral("ZZ1"), Assembly, today, true, 0, M, R,
                     {{AssemblyOut, A, M, 0, b.ge, 2, 5, 10}, {AssemblyIn, B, R, 0, b.ge, 1, 10, 10}});
    ok = ok && b.add(QStringLiteral("BS1"), Loss, today, true, 0, M, 0, {{0, B, M, 0, b.ge, 1, 2, 2}});
    ok = ok && b.add(QStringLiteral("BY1"), Surplus, today, true, 0, R, 0, {{0, A, R, 0, b.ge, 1, 5, 5}});
    ok = ok && b.add(QStringLiteral("PD1"), StockCount, today, true, 0, M, 0, {{0, A, M, 0, b.ge, 9}});
    ok = ok && b.add(QStringLiteral("QCK1"), OpeningStock, today, true, b.supplier, M, 0, {{0, A, M, 0, b.ge, 8, 5, 40}});
    ok = ok && b.add(QStringLiteral("JH1"), PurchaseReceipt, today, true, b.supplier, M, 0, {{0, G, M, 0, b.ge, 8, 5, 40, 4.5, 36, 2, 36.0}});
    ok = ok && b.add(QStringLiteral("XS1"), Sale, today, true, b.customer, M, 0,
                     {{0, G, M, 0, b.ge, 5, 7, 35, 7, 35, 1, 26.5}});
    if (!ok)
        b.id.clear();
    return b;
}

}  // namespace kalmor::test
