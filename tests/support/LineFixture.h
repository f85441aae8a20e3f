#pragma once
// Master data and earlier documents for the line-entry tests: one goods item sold in pieces (个,
// base) and boxes (盒, 12 pieces), one supplier and one customer.
#include "core/db/Sql.h"

#include <QDate>
#include <QtTest>

namespace kalmor::test {

struct LineFixture {
    int piece = 0, box = 0, goods = 0, supplier = 0, customer = 0;
    int serial = 0;

    static int insert(const QString &sql, const Params &params)
    {
        const qint64 id = InsertReturningId(sql + QStringLiteral(" RETURNING ID"), params);
        if (id <= 0)
            qFatal("fixture insert failed: %s", qPrintable(sql));
        return int(id);
    }

    void make()
    {
        piece = insert(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES (?,?)"), {QStringLiteral("00001"), QStringLiteral("个")});
        box = insert(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES (?,?)"), {QStringLiteral("00002"), QStringLiteral("盒")});
        // A quote in the name: messages frame it as a quoted literal.
        goods = insert(QStringLiteral("INSERT INTO HP (HPBH,HPMC) VALUES (?,?)"), {QStringLiteral("00001"), QStringLiteral("O'型圈")});
        insert(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX,YSSJ1,YSSJ2,YSSJ3,LSJ,ZDSJ) VALUES (?,0,?,1,?,?,?,?,?)"),
               {goods, piece, 1.5, QVariant(), 0.0, 2.0, 1.0});
        insert(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX,LSJ) VALUES (?,1,?,12,?)"), {goods, box, 20.0});
        supplier = insert(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES (?,?,2)"), {QStringLiteral("00001"), QStringLiteral("甲供应商")});
        customer = insert(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB) VALUES (?,?,1)"), {QStringLiteral("00002"), QStringLiteral("乙客户")});
    }

    // A document of the category with one line of the goods at the price; returns the line's ID.
    int document(int djlb, int partner, bool audited, int dwid, double price)
    {
        const QString zdbh = QStringLiteral("T_%1").arg(++serial, 4, 10, QLatin1Char('0'));
        insert(QStringLiteral("INSERT INTO DJ (DJBH,ZDBH,DJLB,DWID,DJRQ,SH) VALUES (?,?,?,?,?,?)"),
               {zdbh, zdbh, djlb, partner, QDate(2024, 1, 15), audited ? 1 : 0});
        return insert(QStringLiteral("INSERT INTO DJL (ZDBH,DJLB,HPID,DWID,SL,DJ) VALUES (?,?,?,?,?,?)"),
                      {zdbh, djlb, goods, dwid, 1.0, price});
    }
};

}  // namespace kalmor::test
