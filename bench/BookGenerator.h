#pragma once
// Fills a database with a realistic history through the document store: goods in several units,
// warehouses, suppliers and customers, and years of documents of every kind, most audited, some
// left unaudited, edited or deleted again. Used by the bookkeeping benchmark, which leaves the
// database behind for inspection.
#include "core/db/Database.h"
#include "core/books/DocNumbers.h"
#include "core/books/DocChecks.h"
#include "core/books/DocumentStore.h"
#include "core/db/Money.h"
#include "core/books/OpeningBalances.h"
#include "core/books/OrderExecution.h"
#include "core/books/Settlement.h"
#include "core/db/Sql.h"
#include "core/books/StockCount.h"
#include "core/books/StockPosting.h"

#include <QDate>
#include <functional>
#include <optional>
#include <QHash>
#include <QList>
#include <cstdio>
#include <random>

namespace kalmor::bench {

struct GenOptions {
    int goods = 3000;
    int partners = 300;
    int documents = 20000;
    int years = 3;
    unsigned seed = 7;
};

class BookGenerator {
public:
    explicit BookGenerator(const GenOptions &o) : m_opt(o), m_rng(o.seed) {}

    QList<qint64> goods, warehouses, suppliers, customers;
    QHash<qint64, QList<QPair<qint64, double>>> units;  // goods -> (unit, ratio)
    QHash<qint64, QPair<double, double>> openings;       // partner -> opening receivable/payable, advance
    qint64 counter = 0;                                  // the employee who counts the stock

    // Told of every action that went through, with the document as stored before and after it
    // (none: not stored); `resaved` when it was saved again. A test replays the history with it.
    std::function<void(const std::optional<Document> &before, const std::optional<Document> &after, bool resaved)> observe;

    StoreResult store(Document &d, bool audited)
    {
        const std::optional<Document> before = observe && d.header.ID ? DocumentStore::load(d.header.ID) : std::nullopt;
        const StoreResult r = DocumentStore::save(d, audited);
        if (r.ok() && observe)
            observe(before, DocumentStore::load(r.id), before.has_value());
        return r;
    }
    StoreResult act(qint64 id, StoreAction action)
    {
        const std::optional<Document> before = observe ? DocumentStore::load(id) : std::nullopt;
        const StoreResult r = action == StoreAction::Audit     ? DocumentStore::audit(id)
                              : action == StoreAction::Unaudit ? DocumentStore::unaudit(id)
                                                               : DocumentStore::remove(id);
        if (r.ok() && observe)
            observe(before, action == StoreAction::Remove ? std::nullopt : DocumentStore::load(id), false);
        return r;
    }

    bool masterData()
    {
        Transaction tr;
        QList<qint64> dw;
        for (const char16_t *name : {u"个", u"盒", u"箱", u"件", u"包", u"瓶", u"袋", u"千克"})
            dw << InsertReturningId(QStringLiteral("INSERT INTO DW (DWBH,DWMC) VALUES (?,?) RETURNING ID"),
                                    {QString::fromUtf16(name), QString::fromUtf16(name)});
        for (int i = 0; i < 6; ++i)
            warehouses << InsertReturningId(QStringLiteral("INSERT INTO CK (CKBH,CKMC) VALUES (?,?) RETURNING ID"),
                                            {QStringLiteral("%1").arg(i + 2, 5, 10, QLatin1Char('0')), QStringLiteral("仓库%1").arg(i + 1)});
        for (int i = 0; i < m_opt.goods; ++i) {
            const QString code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            const qint64 g = InsertReturningId(QStringLiteral("INSERT INTO HP (HPBH,HPMC,FLID) VALUES (?,?,1) RETURNING ID"),
                                               {code, QStringLiteral("货品%1").arg(code)});
            const qint64 base = dw[rnd(0, 3)], aux1 = dw[rnd(4, 5)], aux2 = dw[rnd(6, 7)];
            const double r1 = pickOf(QList<double>{6, 10, 12, 20, 24}), r2 = r1 * pickOf(QList<double>{4, 5, 10});
            ExecSQLText(QStringLiteral("INSERT INTO DDW (HPID,XM,DWID,DWGX,LSJ) VALUES (?,0,?,1,?),(?,1,?,?,?),(?,2,?,?,?)"),
                        {g, base, rnd(100, 5000) / 100.0, g, aux1, r1, 0, g, aux2, r2, 0});
            goods << g;
            units[g] = {{base, 1}, {aux1, r1}, {aux2, r2}};
        }
        for (int i = 0; i < m_opt.partners; ++i) {
            const int kind = i % 3 == 0 ? 2 : 1;
            const QString code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            const qint64 p = InsertReturningId(QStringLiteral("INSERT INTO WLDW (DWBH,DWMC,DWLB,FLID) VALUES (?,?,?,?) RETURNING ID"),
                                               {code, QStringLiteral("往来单位%1").arg(code), kind, kind});
            (kind == 2 ? suppliers : customers) << p;
        }
        counter = InsertReturningId(QStringLiteral("INSERT INTO ZY (ZYBH,ZYXM) VALUES (?,?) RETURNING ID"),
                                    {QStringLiteral("001"), QStringLiteral("盘点员")});
        return tr.commit();
    }

    // The master rows of a database generated before (for measuring again without generating).
    // Any book the benchmarks write will do: goods without a base unit (the alarm queries' extra
    // goods of bench_reports hold stock but have no unit slots) are left out of `goods` and
    // `units`, and no document line is made of them.
    bool loadMasterData()
    {
        QSqlQuery q;
        if (!OpenSQL(q, QStringLiteral("SELECT HPID, DWID, DWGX, XM FROM DDW WHERE DWID IS NOT NULL ORDER BY HPID, XM")))
            return false;
        while (q.next()) {
            const qint64 g = q.value(0).toLongLong();
            const int slot = q.value(3).toInt();
            if (!units.contains(g)) {
                if (slot != 0)
                    continue;  // no base unit: its quantities convert to nothing
                goods << g;
            }
            units[g] << QPair<qint64, double>{q.value(1).toLongLong(), slot == 0 ? 1.0 : Num(q.value(2))};
        }
        if (!OpenSQL(q, QStringLiteral("SELECT ID FROM CK WHERE ID<>1 ORDER BY ID")))
            return false;
        while (q.next())
            warehouses << q.value(0).toLongLong();
        if (!OpenSQL(q, QStringLiteral("SELECT ID, DWLB FROM WLDW ORDER BY ID")))
            return false;
        while (q.next())
            (q.value(1).toInt() == 2 ? suppliers : customers) << q.value(0).toLongLong();
        counter = SqlScalar(QStringLiteral("SELECT MIN(ID) FROM ZY")).toLongLong();  // none: no counts
        return !goods.isEmpty() && !warehouses.isEmpty() && !suppliers.isEmpty() && !customers.isEmpty();
    }

    // A goods line of the document windows' arithmetic; lines coming in at their price cost their
    // amount, the store costs the others from stock when it applies them.
    // The goods must be one of `goods` (it has its unit slots); a slot it lacks is its last one.
    DocLine line(int djlb, qint64 g, qint64 wh, double qty, int slot = -1)
    {
        const QList<QPair<qint64, double>> goodsUnits = units.value(g);
        if (goodsUnits.isEmpty())
            qFatal("goods %lld has no unit slots: no line can be made of it", g);
        const int last = int(goodsUnits.size()) - 1;
        const auto &u = goodsUnits[slot < 0 ? rnd(0, std::min(1, last)) : std::min(slot, last)];
        DocLine l;
        l.DJLB = djlb;
        l.HPID = g;
        l.CKID = wh;
        l.DWID = u.first;
        l.SL = qty;
        l.DJ = Round4(rnd(100, 9000) / 100.0 * u.second);
        l.ZK = chance(0.2) ? 0.95 : 1;
        l.SHL = chance(0.6) ? 13 : 0;
        l.JE = Round4(qty * l.DJ);
        l.ZHDJ = Round4(l.DJ * l.zk());
        l.ZHJE = Round4(*l.JE * l.zk());
        l.HSDJ = Round4(l.ZHDJ * (1 + l.SHL / 100));
        l.SHE = Round4(l.ZHJE * l.SHL / 100);
        l.JSHJ = Round4(l.ZHJE * (1 + l.SHL / 100));
        l.FSL = chance(0.2) ? rnd(1, 3) : 0;  // a secondary quantity now and then
        const bool incoming = StockSign(djlb) > 0 && djlb != 6;
        // The store sets every cost itself (a line coming in costs its discounted amount, the
        // others are costed from stock); rows written without it (the bulk book) take the
        // discounted amount, or the last incoming price as their average.
        l.CBJE = Round2(incoming ? l.ZHJE : cachedAvg(g, wh) * qty * u.second);
        return l;
    }

    Document document(int djlb, const QDate &day, qint64 partner, int lines)
    {
        Document d;
        d.header.DJLB = djlb;
        d.header.DJRQ = day;
        d.header.DWID = partner;
        d.header.ZDRID = 1;
        d.header.ZDSJ = QDateTime(day, QTime(9, 0).addSecs(rnd(0, 30000)));
        const QString prefix = DocPrefix(djlb);
        d.header.DJBH = CreateOrderNum(QStringLiteral("DJBH"), QStringLiteral("DJ"), QStringLiteral("DJRQ"), prefix, day);
        d.header.ZDBH = CreateOrderNum(QStringLiteral("ZDBH"), QStringLiteral("DJ"), QStringLiteral("DJRQ"), prefix, day);
        const qint64 wh = pickOf(warehouses);
        for (int i = 0; i < lines; ++i) {
            DocLine l = line(djlb, pickOf(goods), wh, rnd(1, 40));
            if (djlb == 9)  // to another warehouse, as the window allows
                l.CKID2 = warehouses[(warehouses.indexOf(wh) + rnd(1, int(warehouses.size()) - 1)) % warehouses.size()];
            d.lines << l;
        }
        return d;
    }

    // A price adjustment's lines as its window fills them: the stock of goods in a warehouse
    // read, a new unit value typed (the store reads the stock again when it applies them).
    void priceAdjustLines(Document &d)
    {
        const qint64 wh = pickOf(warehouses);
        QList<qint64> taken;
        for (int i = rnd(1, 4); i > 0; --i) {
            const qint64 g = pickOf(goods);
            QSqlQuery q;
            if (taken.contains(g) || !OpenSQL(q, QStringLiteral("SELECT SL, JE FROM KC WHERE CKID=? AND HPID=?"), {wh, g})
                || !q.next() || Num(q.value(0)) <= 0)
                continue;  // one line per goods, of goods in stock
            taken << g;
            DocLine l;
            l.DJLB = 10;
            l.HPID = g;
            l.CKID = wh;
            l.DWID = units[g][0].first;
            l.SL = Num(q.value(0));
            l.JE = Num(q.value(1));
            l.DJ = Round4(*l.JE / *l.SL);
            l.ZHDJ = Round4(l.DJ * rnd(80, 120) / 100.0);
            l.ZHJE = Round4(*l.SL * l.ZHDJ);
            d.lines << l;
        }
    }

    // An assembly: components out of one warehouse, products into another at their price.
    void assemblyLines(Document &d)
    {
        const qint64 out = pickOf(warehouses), in = pickOf(warehouses);
        for (int i = rnd(1, 4); i > 0; --i)
            d.lines << line(DJLB::AssemblyOut, pickOf(goods), out, rnd(1, 10));
        for (int i = rnd(1, 2); i > 0; --i)
            d.lines << line(DJLB::AssemblyIn, pickOf(goods), in, rnd(1, 5));
    }

    // The history: documents spread over the years up to yesterday.
    bool history(bool verbose)
    {
        const QDate last = QDate::currentDate().addDays(-1), first = last.addYears(-m_opt.years);
        const qint64 span = first.daysTo(last);
        QList<qint64> saved;
        QList<qint64> receipts, sales;
        // The shop starts with what its partners owed it and it owed them, typed in the opening
        // lists; now and then one is corrected later.
        for (const qint64 p : suppliers + customers)
            if (chance(0.4))
                openingBalance(p);
        for (int n = 0; n < m_opt.documents; ++n) {
            if (chance(0.01))
                openingBalance(pickOf(suppliers + customers));
            const QDate day = first.addDays(span * n / std::max(1, m_opt.documents));
            const int roll = rnd(0, 99);
            Document d;
            if (roll < 6) {
                d = document(1, day, pickOf(suppliers), rnd(3, 12));
                d.moneyRows << money(chance(0.3) ? 500 : 0);
            } else if (roll < 10) {
                d = document(4, day, pickOf(customers), rnd(3, 12));
                if (chance(0.3))
                    d.moneyRows << money(300);  // a deposit
            } else if (roll < 34) {
                d = document(2, day, pickOf(suppliers), rnd(3, 20));
                d.header.YY = QStringLiteral("应付");
                if (chance(0.4))
                    d.moneyRows << money(Round4(total(d) * rnd(20, 100) / 100.0), 4);
            } else if (roll < 66) {
                d = document(5, day, pickOf(customers), rnd(1, 15));
                d.header.YY = QStringLiteral("应收");
                if (chance(0.5))
                    d.moneyRows << money(Round4(total(d) * rnd(50, 100) / 100.0), 1);
            } else if (roll < 70 && (!receipts.isEmpty() || !sales.isEmpty())) {
                const bool purchase = sales.isEmpty() || (!receipts.isEmpty() && chance(0.4));
                const std::optional<Document> src = DocumentStore::load(pickOf(purchase ? receipts : sales));
                if (!src)
                    continue;
                d = document(purchase ? 3 : 6, day, src->header.DWID, 0);
                d.header.YY = purchase ? QStringLiteral("应付") : QStringLiteral("应收");
                DocLine l = src->lines.first();
                l.ID = 0;
                l.GUID.clear();
                l.YDID = src->lines.first().ID;
                l.DJLB = d.header.DJLB;
                // No more than the source line still lets return, as the window allows.
                const double open = ReturnableQty(l.YDID, QString()).value_or(0);
                if (open <= 0)
                    continue;
                l.SL = std::min(open, std::max(1.0, std::floor(l.sl() / 3)));
                l.JE = Round4(l.sl() * l.DJ);
                l.ZHJE = Round4(*l.JE * l.zk());
                l.JSHJ = Round4(l.ZHJE * (1 + l.SHL / 100));
                l.SHSL = l.THSL = 0;
                d.lines << l;
            } else if (roll < 80) {
                const int kind = pickOf(QList<int>{7, 8, 13, 14, 19, 9, 9, 10, 11, 12, 12});
                d = document(kind, day, 0, kind == 10 || kind == 11 || kind == 12 ? 0 : rnd(1, 8));
                if (kind == 10)
                    priceAdjustLines(d);
                else if (kind == 11)
                    assemblyLines(d);
                else if (kind == 12 && !countLines(d))
                    continue;
            } else if (roll < 90 && !receipts.isEmpty() && !sales.isEmpty()) {
                const bool payment = chance(0.4);
                const std::optional<Document> src = DocumentStore::load(pickOf(payment ? receipts : sales));
                if (!src || src->header.WJSJE == 0)
                    continue;
                d = document(payment ? 15 : 16, day, src->header.DWID, 0);
                d.header.SKLB = 2;
                d.header.YY = payment ? QStringLiteral("应付") : QStringLiteral("应收");
                // Often several open documents of the partner at once, returns among them.
                QStringList ids{QString::number(src->header.ID)};
                for (qint64 other : m_trade.value(src->header.DWID))
                    if (other != src->header.ID && ids.size() < 4 && chance(0.5))
                        ids << QString::number(other);
                AddSettlementSourceDocs(d, true, ids.join(QLatin1Char('|')));
                double paid = 0;
                for (DocLine &l : d.lines) {
                    l.BCJSJE = Round4(l.WJSJE * rnd(30, 100) / 100.0);
                    paid += l.BCJSJE;
                }
                d.moneyRows << money(Round4(paid), 4);
            } else {
                const bool income = chance(0.3);
                d = document(income ? 17 : 18, day, pickOf(income ? customers : suppliers), 0);
                DocLine l;
                l.KMID = income ? 5 : 7;
                l.JE = rnd(1000, 200000) / 100.0;
                d.lines << l;
            }
            const bool audited = chance(0.92);
            const StoreResult r = store(d, audited);
            if (!r.ok())
                continue;
            saved << r.id;
            if (audited && d.header.DJLB == 2)
                receipts << r.id;
            if (audited && d.header.DJLB == 5)
                sales << r.id;
            if (audited && IsTradeDoc(d.header.DJLB))
                m_trade[d.header.DWID] << r.id;
            for (const DocLine &l : d.lines)
                if (StockSign(l.DJLB) > 0 && audited)
                    noteIncoming(l);
            // A count is mostly followed by its loss and surplus reports at once; an older one
            // now and then, which is refused once the book stock moved or its reports exist.
            if (audited && d.header.DJLB == DJLB::StockCount) {
                m_counts << r.id;
                if (chance(0.85))
                    countReports(r.id, day);
            } else if (!m_counts.isEmpty() && chance(0.01)) {
                countReports(pickOf(m_counts), day);
            }
            if (chance(0.04)) {
                // Edited again, or deleted: what a shop does to a few documents.
                std::optional<Document> again = DocumentStore::load(saved[rnd(0, int(saved.size()) - 1)]);
                const int kind = again ? again->header.DJLB : 0;
                // A count whose reports were made stays as counted: they stand on it.
                const bool reported = kind == DJLB::StockCount && CountHasDocuments(again->header.ID);
                if (IsTradeDoc(kind) && !DocHasSettlement(again->header.ID) && !DocHasReturns(again->header.ID))
                    act(again->header.ID, StoreAction::Remove);
                else if (!reported && kind >= 7 && kind <= 19 && kind != 10 && kind != 15 && kind != 16 && !again->lines.isEmpty()) {
                    again->lines.removeLast();
                    if (!again->lines.isEmpty())
                        store(*again, true);
                }
            }
            editAgain(saved);
            if (verbose && n % 2000 == 0)
                std::fprintf(stderr, "  %d documents\n", n);
        }
        return true;
    }

    // A partner's opening values typed in its opening list, as the list saves them.
    void openingBalance(qint64 partner)
    {
        OpeningValues v;
        if (chance(0.85))
            v.QCYSYF = rnd(0, 300000) / 100.0;
        if (chance(0.3))
            v.QCYUSYF = rnd(0, 50000) / 100.0;
        if (SaveOpeningBalance(partner, v) == OpeningSave::Saved)
            openings[partner] = {v.QCYSYF.value_or(0), v.QCYUSYF.value_or(0)};
    }

    // A stock count's lines as its window fills them: goods in stock in one warehouse (引入, a
    // few of them kept), the book stock brought in, and the quantities counted, in the base unit
    // or the first secondary unit, mostly near the book and now and then equal to it.
    bool countLines(Document &d)
    {
        const qint64 wh = pickOf(warehouses);
        QList<qint64> inStock;
        BookStock book;
        if (counter == 0 || !CountGoodsToImport(wh, true, inStock) || inStock.isEmpty() || !book.load(wh))
            return false;
        d.header.CKID = wh;
        d.header.JBRID = counter;
        QList<qint64> taken;
        for (int i = rnd(1, 6); i > 0; --i) {
            const qint64 g = pickOf(inStock);
            if (taken.contains(g))
                continue;  // one line per goods
            taken << g;
            DocLine l;
            l.DJLB = DJLB::StockCount;
            l.HPID = g;
            l.CKID = wh;
            l.DWID = units[g][chance(0.8) || units[g].size() < 2 ? 0 : 1].first;
            const BookStock::Line b = book.of(g, l.DWID);
            l.ZMSL = b.ZMSL;
            l.FZMSL = b.FZMSL;
            l.SL = chance(0.2) ? Round2(b.ZMSL) : std::max(0.0, std::round(b.ZMSL) + rnd(-3, 3));
            l.FSL = chance(0.2) ? std::max(0.0, b.FZMSL + rnd(-1, 1)) : b.FZMSL;
            d.lines << l;
        }
        return !d.lines.isEmpty();
    }

    // 生单 on an audited count: its loss and surplus reports saved and audited as their windows
    // open them.
    void countReports(qint64 countId, const QDate &day)
    {
        const CountFollowUps f = BuildCountFollowUps(countId);
        if (f.refusal.refused())
            return;
        for (const auto &[djlb, lines] : {std::pair{int(DJLB::Loss), &f.loss}, std::pair{int(DJLB::Surplus), &f.surplus}}) {
            if (lines->isEmpty())
                continue;
            Document d = document(djlb, day, 0, 0);
            d.header.CKID = f.header.CKID;
            d.header.JBRID = f.header.JBRID;
            d.header.YDID = f.header.YDID;
            for (const LineValues &v : *lines)
                d.lines << docLine(v);
            if (store(d, true).ok())
                for (const DocLine &l : d.lines)
                    if (StockSign(l.DJLB) > 0)
                        noteIncoming(l);
        }
    }

    static DocLine docLine(const LineValues &v)
    {
        DocLine l;
        l.DJLB = v.DJLB;
        l.HPID = v.HPID;
        l.CKID = v.CKID;
        l.DWID = v.DWID;
        l.YDID = v.YDID;
        l.BZ = v.BZ;
        l.SL = v.SL;
        l.JE = v.JE;
        l.ZK = v.ZK;
        l.DJ = v.DJ.value_or(0);
        l.ZHDJ = v.ZHDJ.value_or(0);
        l.ZHJE = v.ZHJE.value_or(0);
        l.SHL = v.SHL.value_or(0);
        l.HSDJ = v.HSDJ.value_or(0);
        l.SHE = v.SHE.value_or(0);
        l.JSHJ = v.JSHJ.value_or(0);
        l.CBJE = v.CBJE.value_or(0);
        l.FSL = v.FSL.value_or(0);
        return l;
    }

    // What a shop does to documents after the fact, now and then: un-audits one (and audits it
    // again later), saves a trade document again with another quantity on a line, or a payment or
    // receipt with another settled amount. The store refuses what a window would.
    void editAgain(const QList<qint64> &saved)
    {
        if (saved.isEmpty())
            return;
        if (chance(0.03)) {
            const qint64 id = saved[rnd(0, int(saved.size()) - 1)];
            const std::optional<Document> d = DocumentStore::load(id);
            if (d && d->header.SH && act(id, StoreAction::Unaudit).ok())
                m_unaudited << id;
        }
        if (!m_unaudited.isEmpty() && chance(0.03))
            act(m_unaudited.takeAt(rnd(0, int(m_unaudited.size()) - 1)), StoreAction::Audit);
        if (chance(0.03)) {
            std::optional<Document> d = DocumentStore::load(saved[rnd(0, int(saved.size()) - 1)]);
            if (!d || !d->header.SH || d->lines.isEmpty())
                return;
            const int kind = d->header.DJLB;
            if (kind == DJLB::PurchaseReceipt || kind == DJLB::Sale) {
                DocLine &l = d->lines[0];
                l.SL = std::max(l.THSL + 1, l.sl() + rnd(-2, 2));
                l.JE = Round4(l.sl() * l.DJ);
                l.ZHJE = Round4(*l.JE * l.zk());
                l.SHE = Round4(l.ZHJE * l.SHL / 100);
                l.JSHJ = Round4(l.ZHJE * (1 + l.SHL / 100));
                store(*d, true);
            } else if (kind == DJLB::Payment || kind == DJLB::Receipt) {
                d->lines[0].BCJSJE = Round4(d->lines[0].BCJSJE / 2);
                double paid = 0;
                for (const DocLine &l : d->lines)
                    paid += l.BCJSJE;
                if (!d->moneyRows.isEmpty())
                    d->moneyRows[0].JE = Round4(paid);
                store(*d, true);
            }
        }
    }

    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    template <typename T>
    T pickOf(const QList<T> &l) { return l[rnd(0, int(l.size()) - 1)]; }

    static MoneyRow money(double je, qint64 kmid = 1)
    {
        MoneyRow m;
        m.KMID = kmid;
        m.JE = je;
        return m;
    }
    static double total(const Document &d)
    {
        double t = 0;
        for (const DocLine &l : d.lines)
            t += l.JSHJ;
        return t;
    }
    double ratioOf(qint64 g, qint64 dwid) const
    {
        for (const auto &u : units.value(g))
            if (u.first == dwid)
                return u.second;
        return 1;
    }
    double cachedAvg(qint64 g, qint64 wh) const { return m_avg.value(key(g, wh), 10); }
    // An audited incoming line: later outgoing lines of its goods and warehouse cost its price.
    void noteIncoming(const DocLine &l) { m_avg[key(l.HPID, l.CKID)] = l.DJ / ratioOf(l.HPID, l.DWID); }

private:
    static quint64 key(qint64 g, qint64 wh) { return quint64(g) << 20 | quint64(wh); }
    GenOptions m_opt;
    std::mt19937 m_rng;
    QHash<quint64, double> m_avg;  // the last incoming price per goods and warehouse
    QHash<qint64, QList<qint64>> m_trade;  // partner -> its audited trade documents
    QList<qint64> m_unaudited;  // documents un-audited after the fact, to audit again
    QList<qint64> m_counts;     // audited stock counts
};

}  // namespace kalmor::bench
