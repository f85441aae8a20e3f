#pragma once
// Master data and stored documents for the purchase window tests: goods A (电钻, sold in 个 and
// in 箱 of 12) and B (螺丝, 个), the supplier 华东五金, the warehouse 总仓 (ID 1) the database
// ships with, and documents saved through the store as a window would save them.
#include "AcctFixture.h"

#include "core/books/DocumentStore.h"
#include "core/access/Rights.h"
#include "core/access/Settings.h"
#include "core/db/Sql.h"

#include <QtTest>

#include <tuple>

namespace kalmor::test {

struct PurchaseFixture {
    qint64 ge = 0, xiang = 0, supplier = 0, goodsA = 0, goodsB = 0;

    static qint64 insert(const QString &sql, const Params &params = {})
    {
        const qint64 id = InsertReturningId(sql + QStringLiteral(" RETURNING ID"), params);
        if (id <= 0)
            qFatal("fixture insert failed: %s", qPrintable(sql));
        return id;
    }

    // The master rows, the administrator logged in, and a tax rate of 13 % for new lines.
    void make()
    {
        CurCZYID = 1;
        if (!SaveSetting(QStringLiteral("SHL"), QStringLiteral("13")))
            qFatal("fixture: setting not stored");
        ge = insert(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES ('01','个')"));
        xiang = insert(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES ('02','箱')"));
        supplier = insert(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00001','华东五金',2,2)"));
        goodsA = insert(QStringLiteral("INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('A001','电钻',1)"));
        goodsB = insert(QStringLiteral("INSERT INTO HP (HPBH,HPMC,FLID) VALUES ('B001','螺丝',1)"));
        for (auto [hp, xm, dw, gx] : {std::tuple{goodsA, 0, ge, 1.0}, {goodsA, 1, xiang, 12.0}, {goodsB, 0, ge, 1.0}})
            insert(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX) VALUES (?,?,?,?)"), {hp, xm, dw, gx});
    }

    // An operator holding every right but those named off ("SH", "XZ") on the permission
    // numbers given, and every right elsewhere.
    static qint64 operatorWithout(const QString &off, const QList<int> &tags)
    {
        const qint64 op = insert(QStringLiteral("INSERT INTO CZY (CZYBH,CZYXM,MM) VALUES ('002','录入员','')"));
        QSqlQuery q;
        if (!OpenSQL(q, QStringLiteral("SELECT ID, TAG FROM QX")))
            qFatal("fixture: no permission catalogue");
        while (q.next()) {
            const bool limited = tags.contains(q.value(1).toInt());
            auto flag = [&](const char *f) { return limited && off.contains(QLatin1String(f)) ? 0 : 1; };
            if (!ExecSQLText(QStringLiteral("INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) VALUES (?,?,1,?,1,1,1,?)"),
                             {op, q.value(0), flag("XZ"), flag("SH")}))
                qFatal("fixture: rights not stored");
        }
        return op;
    }

    // A line of `goods` in its base unit in 总仓, with the cost a line coming in at its price
    // carries; its category is the document's.
    DocLine line(qint64 goods, double sl, double dj, double zk = 1, double shl = 0, qint64 ydid = 0) const
    {
        DocLine l = goodsLine(0, goods, 1, sl, dj, ge, shl, zk);
        l.CBJE = l.ZHJE;
        l.YDID = ydid;
        return l;
    }

    // A document of the supplier saved through the store; returns it as stored.
    Document save(int djlb, const QList<DocLine> &lines, bool audited, const QList<MoneyRow> &moneyRows = {}) const
    {
        Document d = makeDoc(djlb, supplier, lines, moneyRows, djlb == DJLB::PurchaseOrder ? QString() : QStringLiteral("应付"));
        d.header.CKID = 1;
        if (saveNew(d, audited) <= 0)
            qFatal("fixture: document not saved");
        return d;
    }
};

}  // namespace kalmor::test
