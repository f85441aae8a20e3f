#pragma once
// Master data and stock for the stock document tests: goods A (电钻, in 个 and in 箱 of 12) and
// B (螺丝, 个), the warehouses 总仓 (ID 1, shipped with the database) and 分仓, the administrator
// logged in, and stock put in place through the store as an audited opening stock document.
#include "../core/AcctFixture.h"

#include "core/DocumentStore.h"
#include "core/Rights.h"
#include "core/Settings.h"

#include <QtTest>

#include <tuple>

namespace kalmor::test {

struct StockFixture {
    qint64 ge = 0, xiang = 0, goodsA = 0, goodsB = 0, main = 1, branch = 0, supplier = 0;

    static qint64 insert(const QString &sql, const Params &params = {})
    {
        const qint64 id = InsertReturningId(sql + QStringLiteral(" RETURNING ID"), params);
        if (id <= 0)
            qFatal("fixture insert failed: %s", qPrintable(sql));
        return id;
    }

    void make()
    {
        CurCZYID = 1;
        ge = insert(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES ('01','个')"));
        xiang = insert(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES ('02','箱')"));
        goodsA = insert(QStringLiteral("INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('A001','电钻',1)"));
        goodsB = insert(QStringLiteral("INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('B001','螺丝',1)"));
        for (auto [hp, xm, dw, gx] : {std::tuple{goodsA, 0, ge, 1.0}, {goodsA, 1, xiang, 12.0}, {goodsB, 0, ge, 1.0}})
            insert(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,?,?,?)"), {hp, xm, dw, gx});
        branch = insert(QStringLiteral("INSERT INTO CK (CKBH,CKMC) VALUES ('02','分仓')"));
        supplier = insert(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00001','华东五金',2,2)"));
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

    // A document saved through the store as its window saves it; returns it as stored.
    static Document save(int djlb, const QList<DocLine> &lines, bool audited = true)
    {
        Document d = makeDoc(djlb, 0, lines);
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
