#pragma once
// Master data and stored documents for the sales window tests: the purchase fixture's goods A
// (电钻, in 个 and in 箱 of 12) and B (螺丝), its supplier and the warehouse 总仓 (ID 1), and the
// customer 华南商贸; documents saved through the store as a window would save them, goods brought
// into stock by audited receipts, and receipts of money settling a sale.
#include "../purchasing/PurchaseFixture.h"

#include "core/books/Settlement.h"

namespace kalmor::test {

struct SalesFixture : PurchaseFixture {
    qint64 customer = 0;

    void make()
    {
        PurchaseFixture::make();
        customer = insert(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES ('00002','华南商贸',1,1)"));
    }

    static bool isSales(int djlb) { return djlb >= DJLB::SalesOrder && djlb <= DJLB::SalesReturn; }

    // A document saved through the store from 总仓: sales documents of the customer, the others
    // of the supplier.
    Document save(int djlb, const QList<DocLine> &lines, bool audited, const QList<MoneyRow> &moneyRows = {}) const
    {
        const bool order = djlb == DJLB::PurchaseOrder || djlb == DJLB::SalesOrder;
        Document d = makeDoc(djlb, isSales(djlb) ? customer : supplier, lines, moneyRows,
                             order ? QString() : isSales(djlb) ? QStringLiteral("应收") : QStringLiteral("应付"));
        d.header.CKID = 1;
        if (saveNew(d, audited) <= 0)
            qFatal("fixture: document not saved");
        return d;
    }

    // `qty` of the goods into 总仓 by an audited receipt at `price` each, which is their cost.
    void stockIn(qint64 goods, double qty, double price) const
    {
        save(DJLB::PurchaseReceipt, {line(goods, qty, price)}, true);
    }

    // An audited receipt of money from the customer settling `amount` of the document.
    void settle(qint64 docId, double amount) const
    {
        Document r = makeDoc(DJLB::Receipt, customer, {}, {money(amount)}, QStringLiteral("应收"));
        if (!AddSettlementSourceDocs(r, true, QString::number(docId)) || r.lines.isEmpty())
            qFatal("fixture: nothing to settle");
        r.lines[0].BCJSJE = amount;
        if (saveNew(r, true) <= 0)
            qFatal("fixture: receipt of money not saved");
    }

    double stockQty(qint64 goods) const { return num(QStringLiteral("SELECT COALESCE(SUM(SL),0) FROM KC WHERE HPID=?"), {goods}); }
    double stockValue(qint64 goods) const { return num(QStringLiteral("SELECT COALESCE(SUM(JE),0) FROM KC WHERE HPID=?"), {goods}); }
    double receivable() const { return num(QStringLiteral("SELECT COALESCE(SUM(YSYF),0) FROM WLDWZ WHERE DWID=?"), {customer}); }
    double advance() const { return num(QStringLiteral("SELECT COALESCE(SUM(YUSYF),0) FROM WLDWZ WHERE DWID=?"), {customer}); }
};

}  // namespace kalmor::test
