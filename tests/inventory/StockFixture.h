#pragma once
// Master data and stock for the stock document tests: the purchase fixture's goods A (电钻, in 个
// and in 箱 of 12) and B (螺丝, 个), its supplier and the warehouse 总仓 (ID 1), the warehouse 分仓
// beside it, and stock put in place through the store as an audited opening stock document.
#include "../purchasing/PurchaseFixture.h"

namespace kalmor::test {

struct StockFixture : PurchaseFixture {
    qint64 main = 1, branch = 0;

    void make()
    {
        PurchaseFixture::make();
        branch = insert(QStringLiteral("INSERT INTO CK (CKBH,CKMC) VALUES ('02','分仓')"));
    }

    // Negative stock forbidden (FKC off) or allowed.
    static void negativeStock(bool allowed)
    {
        if (!SaveSetting(QStringLiteral("FKC"), BoolSettingText(allowed)))
            qFatal("fixture: setting not stored");
    }

    // A line of `goods` in 个 in the warehouse, at `price` (its amount its cost); the category
    // is the document's.
    DocLine line(int djlb, qint64 goods, qint64 wh, double sl, double price = 0) const
    {
        return goodsLine(djlb, goods, wh, sl, price, ge);
    }

    // The partner a trade document needs (the first supplier or customer, made when there is none).
    static qint64 partnerFor(int djlb)
    {
        if (djlb > DJLB::SalesReturn)
            return 0;
        const int kind = djlb <= DJLB::PurchaseReturn ? 2 : 1;
        const QVariant id = SqlScalar(QStringLiteral("SELECT MIN(ID) FROM WLDW WHERE DWLB=?"), {kind});
        return id.isNull() ? addPartner(kind == 2 ? QStringLiteral("供应商") : QStringLiteral("客户"), kind) : id.toLongLong();
    }

    // A document saved through the store as its window saves it; returns it as stored.
    static Document save(int djlb, const QList<DocLine> &lines, bool audited = true)
    {
        Document d = makeDoc(djlb, partnerFor(djlb), lines);
        if (saveNew(d, audited) <= 0)
            qFatal("fixture: document not saved");
        return d;
    }

    // `sl` of `goods` worth `je` brought into the warehouse.
    Document stockIn(qint64 goods, qint64 wh, double sl, double je) const
    {
        DocLine l = line(DJLB::OpeningStock, goods, wh, sl, 0);
        l.JE = je;
        l.JSHJ = l.ZHJE = l.CBJE = je;
        return save(DJLB::OpeningStock, {l});
    }
};

}  // namespace kalmor::test
