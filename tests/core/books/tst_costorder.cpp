// The books are the audited documents posted in their order, whatever is corrected and in which
// order: every order of un-audits and of deletes of small sequences (across zero, transfers and
// sales returns from a sale line, assembly, price adjustments and a stock count's loss report),
// and saves of an audited document again with another quantity, warehouse or price. After every
// step the goods' stock rows and line costs equal a twin goods item on which the documents still
// audited were posted afresh, one after the other, in the same order; the books agree with the
// reference of the costing rule; no stock at 0 is worth anything, none above 0 is worth a unit
// cost outside what came into it, nothing goes out at a negative cost; and once every document is
// un-audited every row is back at 0 worth 0.
#include "AcctFixture.h"
#include "BookCheck.h"
#include "TestDb.h"

#include "core/db/Database.h"

#include <QtTest>

#include <algorithm>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

bool nearCent(double a, double b) { return std::abs(a - b) < 0.005 + 1e-9; }

// One document of a sequence: "category warehouse quantity [@price] [->warehouse] [<document]
// [+quantity@price]". Categories: 2 receipt, 5 sale, 6 sales return (of the first line of the
// document numbered after "<"), 9 transfer (to the warehouse after "->"), 10 price adjustment to
// the unit value after "@" (quantity ignored: the stock of the moment), 11 assembly (out of the
// goods, in of the other goods item: "+quantity@price"), 13 loss report made from a stock count,
// 7 other stock-in, 8 other stock-out.
struct Recipe {
    int djlb = 0;
    QString wh, to;
    double qty = 0, price = 0, inQty = 0, inPrice = 0;
    int source = -1;

    static Recipe parse(const QString &text)
    {
        Recipe s;
        const QStringList w = text.split(u' ');
        s.djlb = w.value(0).toInt();
        s.wh = w.value(1);
        s.qty = w.value(2).toDouble();
        for (const QString &more : w.mid(3)) {
            if (more.startsWith(u"->"_s))
                s.to = more.mid(2);
            else if (more.startsWith(u'@'))
                s.price = more.mid(1).toDouble();
            else if (more.startsWith(u'<'))
                s.source = more.mid(1).toInt();
            else if (more.startsWith(u'+')) {
                const QStringList p = more.mid(1).split(u'@');
                s.inQty = p.value(0).toDouble();
                s.inPrice = p.value(1).toDouble();
            }
        }
        return s;
    }
};

}  // namespace

class TestCostOrder : public QObject, TwoWarehouses {
    Q_OBJECT
    TestDatabase db;
    qint64 piece = 0, clerk = 0, parts = 0;
    int made = 0;  // goods items made so far in the test: each subject and twin has its own
    qint64 newGoods() { return addGoods(u"G%1"_s.arg(++made), piece); }

    // The document of `recipe` for goods `g`; sales returns take the first line of document
    // `sources[n]`.
    Document build(const Recipe &s, qint64 g, const QList<qint64> &sources)
    {
        const qint64 w = wh(s.wh);
        if (s.djlb == DJLB::PriceAdjust) {
            // Typed as its window fills it: the stock of the moment, then the new unit value.
            const Stock st = kc(w, g);
            DocLine l = goodsLine(10, g, w, Round2(st.sl), st.sl == 0 ? 0 : Round4(st.je / st.sl), piece);
            l.JE = st.je;
            l.ZHDJ = s.price;
            l.ZHJE = Round4(Round2(st.sl) * s.price);
            return makeDoc(10, 0, {l});
        }
        if (s.djlb == DJLB::Assembly)
            return makeDoc(11, 0, {goodsLine(DJLB::AssemblyOut, g, w, s.qty, 0, piece),
                                   goodsLine(DJLB::AssemblyIn, parts, w, s.inQty, s.inPrice, piece)});
        if (s.djlb == DJLB::Loss) {
            // Counted short by the quantity: the count first, its loss report taken from it.
            const Stock st = kc(w, g);
            DocLine counted = goodsLine(12, g, w, Round2(st.sl - s.qty), 0, piece);
            counted.ZMSL = Round2(st.sl);
            Document count = makeDoc(12, 0, {counted});
            count.header.JBRID = clerk;
            count.header.CKID = w;
            if (saveNew(count) <= 0)
                QTest::qFail("the stock count could not be saved", __FILE__, __LINE__);
            DocLine l = goodsLine(13, g, w, s.qty, 0, piece);
            l.YDID = count.lines.value(0).ID;
            Document loss = makeDoc(13, 0, {l});
            loss.header.YDID = count.header.ID;
            loss.header.CKID = w;
            return loss;
        }
        DocLine l = goodsLine(s.djlb, g, w, s.qty, s.price, piece);
        if (s.djlb == DJLB::Transfer)
            l.CKID2 = wh(s.to);
        if (s.source >= 0)
            l.YDID = sources.value(s.source);
        return makeDoc(s.djlb, partner(s.djlb), {l}, {}, s.djlb <= 3 ? u"应付"_s : s.djlb <= 6 ? u"应收"_s : QString());
    }

    // One document of one line, saved audited: its ID is 0 when it was refused.
    Document single(int djlb, qint64 g, qint64 w, double qty, double price, qint64 to = 0)
    {
        DocLine l = goodsLine(djlb, g, w, qty, price, piece);
        l.CKID2 = to;
        Document d = makeDoc(djlb, partner(djlb), {l}, {}, djlb <= 3 ? u"应付"_s : djlb <= 6 ? u"应收"_s : QString());
        if (saveNew(d) <= 0)
            d.header.ID = 0;
        return d;
    }

    // A sequence of documents of one goods item, posted one after the other.
    struct Books {
        qint64 goods = 0;
        QList<Recipe> recipes;
        QList<qint64> ids;          // 0 once deleted
        QList<qint64> firstLines;   // each document's first line (the source of a return)
    };

    bool post(Books &b, const QStringList &texts)
    {
        b.goods = newGoods();
        for (const QString &t : texts) {
            const Recipe s = Recipe::parse(t);
            Document d = build(s, b.goods, b.firstLines);
            const qint64 id = saveNew(d);
            if (id <= 0) {
                qWarning() << "could not post" << t;
                return false;
            }
            b.recipes << s;
            b.ids << id;
            b.firstLines << d.lines.value(0).ID;
        }
        return true;
    }

    // The documents of the books still audited, in the order of posting.
    QList<int> audited(const Books &b) const
    {
        QList<std::pair<qint64, int>> placed;
        for (int i = 0; i < b.ids.size(); ++i) {
            if (b.ids[i] == 0)
                continue;
            const qint64 place = SqlScalar(u"SELECT SHXH FROM DJ WHERE ID=? AND SH<>0"_s, {b.ids[i]}).toLongLong();
            if (place > 0)
                placed << std::pair(place, i);
        }
        std::sort(placed.begin(), placed.end());
        QList<int> out;
        for (const auto &p : placed)
            out << p.second;
        return out;
    }

    // The costs of a document's lines of the goods; of a price adjustment the old and new value,
    // and the unit it names (the goods' base unit, which writing it again must keep).
    static QList<double> lineCosts(qint64 docId, qint64 goods)
    {
        QList<double> out;
        for (const QSqlRecord &r : SqlRecords(u"SELECT L.CBJE, L.JE, L.ZHJE, L.DJLB, L.DWID FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH "
                                              "AND H.ID=? WHERE L.HPID=? ORDER BY L.ID"_s,
                                              {docId, goods})) {
            if (r.value(3).toInt() == DJLB::PriceAdjust)
                out << Num(r.value(1)) << Num(r.value(2)) << (r.value(4).isNull() ? -1.0 : r.value(4).toDouble());
            else
                out << Num(r.value(0));
        }
        return out;
    }

    // The twin: the documents still audited posted afresh on a goods item of their own, in the
    // same order; its rows and line costs against the books'.
    void compareWithTwin(const Books &b, const QString &step)
    {
        const QList<int> order = audited(b);
        const qint64 twin = newGoods();
        QHash<int, qint64> twinIds;
        QList<qint64> twinLines(b.ids.size(), 0);
        for (int i : order) {
            Document d = build(b.recipes[i], twin, twinLines);
            const qint64 id = saveNew(d);
            QVERIFY2(id > 0, qPrintable(step + u": the twin of document %1 was refused"_s.arg(i)));
            twinIds.insert(i, id);
            twinLines[i] = d.lines.value(0).ID;
        }
        for (const qint64 w : {whA, whB}) {
            const Stock mine = kc(w, b.goods), theirs = kc(w, twin);
            QVERIFY2(nearCent(mine.sl, theirs.sl) && std::abs(mine.je - theirs.je) < 1e-6,
                     qPrintable(u"%1: warehouse %2 holds %3 worth %4, the twin %5 worth %6"_s.arg(step).arg(w).arg(mine.sl)
                                    .arg(mine.je).arg(theirs.sl).arg(theirs.je)));
        }
        for (int i : order)
            QVERIFY2(lineCosts(b.ids[i], b.goods) == lineCosts(twinIds[i], twin),
                     qPrintable(u"%1: document %2 costs %3, its twin %4"_s.arg(step).arg(i).arg(costText(lineCosts(b.ids[i], b.goods)))
                                    .arg(costText(lineCosts(twinIds[i], twin)))));
        const QStringList fresh = StoreDiffersFromReference({b.goods}), broken = BookPropertiesFailing({b.goods});
        QVERIFY2(fresh.isEmpty(), qPrintable(step + u": "_s + fresh.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(step + u": "_s + broken.join(u"; "_s)));
    }

    static QString costText(const QList<double> &costs)
    {
        QStringList t;
        for (double c : costs)
            t << QString::number(c);
        return t.join(u' ');
    }

    void allBackToNothing(const Books &b, const QString &step)
    {
        for (const qint64 w : {whA, whB}) {
            const Stock s = kc(w, b.goods);
            QVERIFY2(s.sl == 0 && s.je == 0, qPrintable(u"%1: warehouse %2 left at %3 worth %4"_s.arg(step).arg(w).arg(s.sl).arg(s.je)));
        }
    }

    // Loads a document, changes its first line and saves it again as audited.
    bool resave(qint64 id, const std::function<void(DocLine &)> &change)
    {
        std::optional<Document> d = DocumentStore::load(id);
        if (!d)
            return false;
        DocLine &l = d->lines[0];
        change(l);
        l.JE = Round4(l.sl() * l.DJ);
        l.ZHDJ = Round4(l.DJ * l.zk());
        l.ZHJE = Round4(l.sl() * l.DJ * l.zk());
        l.HSDJ = l.ZHDJ;
        l.JSHJ = l.ZHJE;
        return DocumentStore::save(*d, true).ok();
    }

private slots:
    void initTestCase() { KALMOR_REQUIRE_ENGINE(); }
    void init()
    {
        QVERIFY(db.create());
        made = 0;
        piece = addUnit(u"个"_s);
        makeParties();
        parts = addGoods(u"套件"_s, piece);
        clerk = addRow(u"INSERT INTO ZY (ZYBH,ZYXM) VALUES ('001','盘点员') RETURNING ID"_s, {});
    }
    void cleanup() { db.drop(); }

    // The documents of a sequence posted in order, then the chosen ones un-audited (or deleted) in
    // every order, the books compared after every step; what is left is un-audited at the end.
    void everyOrder_data()
    {
        QTest::addColumn<QStringList>("docs");
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<bool>("deleting");
        // One unit bought at 1, three sold (two beyond the stock), two bought at 5, one more sold.
        const QStringList acrossZero{u"2 A 1 @1"_s, u"5 A 3 @9"_s, u"2 A 2 @5"_s, u"5 A 1 @9"_s};
        QTest::newRow("across zero, un-audited") << acrossZero << QList<int>{0, 1, 2, 3} << false;
        QTest::newRow("across zero, deleted") << acrossZero << QList<int>{0, 1, 2, 3} << true;
        // A transfer beyond A's stock into B, sold there and partly returned from the sale line;
        // a later receipt into A fills what the transfer took beyond the stock and keeps the
        // difference as its variance: B, the sale and the return stay as the transfer left them.
        const QStringList carried{u"2 A 2 @10"_s, u"9 A 3 ->B"_s, u"5 B 2 @30"_s, u"6 B 1 <2"_s, u"2 A 4 @20"_s};
        QTest::newRow("transfer and return") << carried << QList<int>{0, 1, 3, 4} << false;
        // Two warehouses filling each other's shortages: the transfer into B fills the sale there,
        // the transfer back, taken beyond B's stock at the first transfer's unit cost, fills what
        // the first took beyond A's; the last receipt fills what is left in B.
        const QStringList roundabout{u"2 A 10 @20"_s, u"5 B 150 @30"_s, u"9 A 100 ->B"_s, u"9 B 90 ->A"_s,
                                     u"2 B 200 @15"_s};
        QTest::newRow("warehouses filling each other") << roundabout << QList<int>{0, 1, 4} << false;
        // Goods sent from B beyond its stock (at the receipt into A) and sent back, all of them:
        // the second transfer fills the first's shortage at the first's own cost; the receipts in
        // A and then in B fill what is left short.
        const QStringList sentBack{u"2 A 10 @5"_s, u"9 B 20 ->A"_s, u"9 A 30 ->B"_s, u"2 B 10 @8"_s};
        QTest::newRow("sent back") << sentBack << QList<int>{0, 1, 2, 3} << false;
        QTest::newRow("sent back, deleted") << sentBack << QList<int>{0, 1, 2, 3} << true;
        // One unit sent from B beyond its stock and ten sent back, nine beyond A's, at its cost; a
        // receipt into A fills five of the nine. Taken back in any order with what gave the first
        // its provisional cost.
        const QStringList roundFilled{u"2 A 1 @50"_s, u"5 A 1 @60"_s, u"9 B 1 ->A"_s, u"9 A 10 ->B"_s, u"2 A 5 @2"_s};
        QTest::newRow("a pair of transfers, filled") << roundFilled << QList<int>{0, 1, 3, 4} << false;
        // Goods sent from A beyond its stock into B and all sent back, with two units brought into
        // B between them, whose cost the second takes back.
        const QStringList broughtBetween{u"9 A 10 ->B"_s, u"7 B 2 @6"_s, u"9 B 10 ->A"_s};
        QTest::newRow("a pair of transfers given a cost between") << broughtBetween << QList<int>{0, 1, 2} << false;
        QTest::newRow("a pair of transfers given a cost between, deleted") << broughtBetween << QList<int>{0, 1, 2} << true;
        // A pair filling each other's shortages, the first of them sent from B beyond its stock at
        // the unit cost of the goods that came into B from A beyond A's stock; goods coming into A
        // later fill what A is short and keep the difference.
        const QStringList outAtRaised{u"9 A 18 ->B"_s, u"5 B 18 @9"_s, u"9 B 2 ->A"_s, u"9 A 135 ->B"_s,
                                      u"7 A 2 @6.43"_s, u"7 A 72 @3"_s};
        QTest::newRow("a pair of transfers costed from a raised cost") << outAtRaised << QList<int>{1, 4, 5} << false;
        // Stock documents: assembly, a price adjustment, a loss report from a stock count. (The
        // second receipt stays: a price adjustment of goods not in stock is refused, so its twin
        // could not be posted.)
        const QStringList stockDocs{u"2 A 5 @10"_s, u"2 A 4 @8"_s, u"11 A 2 +1@30"_s, u"10 A 0 @12"_s, u"13 A 1"_s,
                                    u"5 A 4 @20"_s, u"2 A 3 @15"_s};
        QTest::newRow("stock documents") << stockDocs << QList<int>{0, 3, 5, 6} << false;
        QTest::newRow("stock documents, deleted") << stockDocs << QList<int>{0, 2, 3, 4} << true;
    }
    void everyOrder()
    {
        QFETCH(QStringList, docs);
        QFETCH(QList<int>, taken);
        QFETCH(bool, deleting);
        QList<int> order = taken;
        std::sort(order.begin(), order.end());
        int round = 0;
        do {
            Books b;
            QVERIFY(post(b, docs));
            const QString orderText = u"order %1"_s.arg(costText(QList<double>(order.cbegin(), order.cend())));
            compareWithTwin(b, orderText + u", posted"_s);
            for (int i : order) {
                const StoreResult r = deleting ? DocumentStore::remove(b.ids[i]) : DocumentStore::unaudit(b.ids[i]);
                QVERIFY2(r.status != StoreResult::Failed, qPrintable(orderText));
                if (r.ok() && deleting)
                    b.ids[i] = 0;
                compareWithTwin(b, orderText + u", document %1 taken out"_s.arg(i));
                if (QTest::currentTestFailed())
                    return;
            }
            // The rest taken back (deleted, the last first: a sale keeps its audit while a return
            // of it stands): nothing is left anywhere.
            for (int i = int(b.ids.size()) - 1; i >= 0; --i) {
                if (b.ids[i] == 0)
                    continue;
                const StoreResult r = DocumentStore::remove(b.ids[i]);
                QVERIFY2(r.ok(), qPrintable(orderText + u": document %1: "_s.arg(i) + r.refusal.messages.join(u' ')));
            }
            allBackToNothing(b, orderText);
            ++round;
        } while (std::next_permutation(order.begin(), order.end()));
        QVERIFY(round > 1);
    }

    // A document of a sequence saved again as audited with its first line changed: it keeps its
    // place, and the books are those of the sequence with the changed document in it. Then it is
    // saved back as it was.
    void savedAgain_data()
    {
        QTest::addColumn<int>("doc");
        QTest::addColumn<QString>("change");
        for (int doc : {0, 1, 2, 3, 4})
            for (const QString &change : {u"quantity"_s, u"warehouse"_s, u"price"_s})
                QTest::newRow(qPrintable(u"document %1, %2"_s.arg(doc).arg(change))) << doc << change;
    }
    void savedAgain()
    {
        QFETCH(int, doc);
        QFETCH(QString, change);
        const QStringList docs{u"2 A 1 @1"_s, u"5 A 3 @9"_s, u"2 A 2 @5"_s, u"9 A 1 ->B"_s, u"5 B 2 @9"_s};
        Books b;
        QVERIFY(post(b, docs));
        Recipe &s = b.recipes[doc];
        const Recipe was = s;
        const auto apply = [&](DocLine &l) {
            if (change == u"quantity"_s)
                l.SL = l.sl() + 1;
            else if (change == u"warehouse"_s)
                l.CKID = l.CKID == whA ? whB : whA, l.CKID2 = l.CKID2 ? (l.CKID == whA ? whB : whA) : 0;
            else
                l.DJ = l.DJ * 2 + 1;
        };
        if (change == u"quantity"_s)
            s.qty += 1;
        else if (change == u"warehouse"_s)
            s.wh = s.wh == u"A"_s ? u"B"_s : u"A"_s, s.to = s.to.isEmpty() ? QString() : (s.wh == u"A"_s ? u"B"_s : u"A"_s);
        else
            s.price = s.price * 2 + 1;
        const qint64 before = SqlScalar(u"SELECT SHXH FROM DJ WHERE ID=?"_s, {b.ids[doc]}).toLongLong();
        QVERIFY(resave(b.ids[doc], apply));
        QCOMPARE(SqlScalar(u"SELECT SHXH FROM DJ WHERE ID=?"_s, {b.ids[doc]}).toLongLong(), before);
        compareWithTwin(b, u"changed"_s);
        // And back as it was.
        s = was;
        QVERIFY(resave(b.ids[doc], [&](DocLine &l) {
            const Document d = build(was, b.goods, b.firstLines);
            l.SL = d.lines[0].SL;
            l.DJ = d.lines[0].DJ;
            l.CKID = d.lines[0].CKID;
            l.CKID2 = d.lines[0].CKID2;
        }));
        compareWithTwin(b, u"changed back"_s);
    }

    // A sale taken back and audited again after a return of it (saved again without the audit
    // right, then by an auditor: 反审 and 审核 are refused while a return of it stands): the
    // return came in before the sale went out, so it comes back at what the stock of the moment
    // says (here the latest receipt, in the other warehouse), not at the sale's cost, which now
    // hangs on the return's.
    void returnBeforeItsSale()
    {
        Books b;
        QVERIFY(post(b, {u"2 B 1 @7"_s, u"5 A 2 @20"_s, u"6 A 1 <1"_s, u"2 A 5 @10"_s}));
        compareWithTwin(b, u"posted"_s);
        std::optional<Document> sale = DocumentStore::load(b.ids[1]);
        QVERIFY(sale);
        QVERIFY(DocumentStore::save(*sale, false).ok());
        compareWithTwin(b, u"sale un-audited"_s);
        QCOMPARE(lineCosts(b.ids[2], b.goods), QList<double>{7});
        sale = DocumentStore::load(b.ids[1]);
        QVERIFY(sale);
        QVERIFY(DocumentStore::save(*sale, true).ok());
        compareWithTwin(b, u"sale audited after its return"_s);
        QCOMPARE(lineCosts(b.ids[1], b.goods), QList<double>{19});
    }

    // The cost variance (CBCY) of the document's lines of the goods.
    QList<double> lineVariances(qint64 id, qint64 g)
    {
        QList<double> out;
        for (const QSqlRecord &r : SqlRecords(u"SELECT COALESCE(L.CBCY,0) FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=? "
                                              "AND L.HPID=? ORDER BY L.ID"_s,
                                              {id, g}))
            out << Num(r.value(0));
        return out;
    }

    // Two transfers of one document priced from each other: the first, beyond B's stock, at the
    // latest line into any warehouse (a stock-in into A); the second, beyond C's stock, at the
    // latest line into any warehouse, which is now the first; the second fills the first's
    // shortage in B at what it went out at. Once the stock-in is taken back nothing came in before
    // them and they cost nothing; a stock-in into C later fills part of the second's shortage and
    // keeps the difference as its variance: the transfers stay as they went out.
    void transfersCostedFromEachOther()
    {
        const qint64 g = newGoods(), whC = addWarehouse(u"C"_s);
        const auto one = [&](int djlb, qint64 w, double qty, double price) { return single(djlb, g, w, qty, price).header.ID; };
        QVERIFY(one(8, whA, 720, 1) > 0);
        const qint64 in = one(7, whA, 96, 0.19875);
        QVERIFY(in > 0);
        DocLine t1 = goodsLine(9, g, whB, 120, 0, piece), t2 = goodsLine(9, g, whC, 480, 0, piece);
        t1.CKID2 = whA, t2.CKID2 = whB;
        Document t = makeDoc(9, 0, {t1, t2});
        QVERIFY(saveNew(t) > 0);
        QCOMPARE(lineCosts(t.header.ID, g), (QList<double>{23.85, 95.4}));
        qint64 intoC = 0;
        for (const QString &step : {u"posted"_s, u"stock-in un-audited"_s, u"one into C"_s, u"that one un-audited"_s,
                                    u"stock-in audited again"_s}) {
            if (step == u"stock-in un-audited"_s)
                QVERIFY(DocumentStore::unaudit(in).ok());
            else if (step == u"one into C"_s)
                QVERIFY((intoC = one(7, whC, 96, 0.5)) > 0);
            else if (step == u"that one un-audited"_s)
                QVERIFY(DocumentStore::unaudit(intoC).ok());
            else if (step == u"stock-in audited again"_s)
                QVERIFY(DocumentStore::audit(in).ok());
            const QStringList fresh = StoreDiffersFromReference({g}), broken = BookPropertiesFailing({g});
            QVERIFY2(fresh.isEmpty(), qPrintable(step + u": "_s + fresh.join(u"; "_s)));
            QVERIFY2(broken.isEmpty(), qPrintable(step + u": "_s + broken.join(u"; "_s)));
            if (step != u"posted"_s)
                QCOMPARE(lineCosts(t.header.ID, g), (QList<double>{0, 0}));
            if (step == u"one into C"_s)
                QCOMPARE(lineVariances(intoC, g), (QList<double>{48}));  // 96 units at 0.5 where they went at 0
        }
    }

    // Two units sent out of A beyond its stock, filled there by 240 sent back from B, which goes
    // 166 beyond its own stock at the unit cost of those two units. Posting again over the same
    // documents (a later document audited and taken back, the transfer saved again as it is)
    // changes nothing, and the rows still hold what their lines moved.
    void heldWhereNoCentSettles()
    {
        const qint64 g = newGoods();
        QVERIFY(single(7, g, whB, 72, 0.158333, 0).header.ID > 0);
        QVERIFY(single(5, g, whA, 217, 1, 0).header.ID > 0);
        const Document out = single(9, g, whA, 2, 0, whB);
        QVERIFY(out.header.ID > 0);
        QVERIFY(single(7, g, whA, 48, 0.33, 0).header.ID > 0);
        const Document back = single(9, g, whB, 240, 0, whA);
        QVERIFY(back.header.ID > 0);
        const auto state = [&] {
            return QList<double>{} << lineCosts(out.header.ID, g) << lineCosts(back.header.ID, g) << kc(whA, g).je
                                   << kc(whB, g).je;
        };
        const QList<double> posted = state();
        for (const QString &step : {u"posted"_s, u"a later receipt audited"_s, u"and taken back"_s, u"saved again as it is"_s}) {
            static qint64 later = 0;
            if (step == u"a later receipt audited"_s)
                QVERIFY((later = single(2, g, whB, 1, 3, 0).header.ID) > 0);
            else if (step == u"and taken back"_s)
                QVERIFY(DocumentStore::unaudit(later).ok());
            else if (step == u"saved again as it is"_s)
                QVERIFY(resave(back.header.ID, [](DocLine &) {}));
            const QStringList fresh = StoreDiffersFromReference({g}), broken = BookPropertiesFailing({g});
            QVERIFY2(fresh.isEmpty(), qPrintable(step + u": "_s + fresh.join(u"; "_s)));
            QVERIFY2(broken.isEmpty(), qPrintable(step + u": "_s + broken.join(u"; "_s)));
            if (step != u"a later receipt audited"_s)
                QVERIFY2(state() == posted, qPrintable(step + u": "_s + costText(state()) + u", posted "_s + costText(posted)));
        }
    }

    // One unit sent from B beyond its stock (at the latest receipt, 50, into A) and ten sent back
    // from A, nine of them beyond its stock at that unit's cost: the ten fill the one's shortage
    // in B at 50, what it went out at. A receipt into A fills five of the nine at 2: the pair stays
    // as it went out and the receipt keeps 5 x (2 - 50) as its variance; taken back, the variance
    // goes with it.
    void roundBackAtWhatItWentOutAt()
    {
        const qint64 g = newGoods();
        QVERIFY(single(2, g, whA, 1, 50).header.ID > 0);
        QVERIFY(single(5, g, whA, 1, 60).header.ID > 0);
        const Document one = single(9, g, whB, 1, 0, whA);
        QVERIFY(one.header.ID > 0);
        const Document ten = single(9, g, whA, 10, 0, whB);
        QVERIFY(ten.header.ID > 0);
        const auto pair = [&] { return QList<double>{} << lineCosts(one.header.ID, g) << lineCosts(ten.header.ID, g); };
        QCOMPARE(pair(), (QList<double>{50, 500}));
        const qint64 receipt = single(2, g, whA, 5, 2).header.ID;
        QVERIFY(receipt > 0);
        QCOMPARE(pair(), (QList<double>{50, 500}));
        QCOMPARE(lineVariances(receipt, g), (QList<double>{-240}));
        QCOMPARE(kc(whA, g).sl, -4.0);
        QCOMPARE(kc(whA, g).je, -200.0);  // the four still short at 50
        QVERIFY(DocumentStore::unaudit(receipt).ok());
        const QStringList fresh = StoreDiffersFromReference({g}), broken = BookPropertiesFailing({g});
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u"; "_s)));
        QCOMPARE(pair(), (QList<double>{50, 500}));
        QCOMPARE(lineVariances(receipt, g), (QList<double>{0}));
    }

    // A line beyond the stock of a warehouse that never received the goods is costed at the latest
    // receipt of any warehouse: a document saved again with a line of the goods added before it
    // costs the line again.
    void lineAddedBeforeAShortageElsewhere()
    {
        const qint64 g = newGoods(), other = newGoods();
        const auto one = [&](int djlb, qint64 goods, qint64 w, double qty, double price) {
            return single(djlb, goods, w, qty, price).header.ID;
        };
        QVERIFY(one(2, g, whB, 10, 1) > 0);
        const qint64 x = one(7, other, whB, 5, 2);
        QVERIFY(x > 0);
        QVERIFY(one(5, g, whA, 5, 9) > 0);
        QVERIFY2(StoreDiffersFromReference({g}).isEmpty(), qPrintable(StoreDiffersFromReference({g}).join(u"; "_s)));
        std::optional<Document> d = DocumentStore::load(x);
        QVERIFY(d);
        d->lines << goodsLine(7, g, whB, 10, 3, piece);
        QVERIFY(DocumentStore::save(*d, true).ok());
        QVERIFY2(StoreDiffersFromReference({g}).isEmpty(), qPrintable(StoreDiffersFromReference({g}).join(u"; "_s)));
    }

    // One receipt of several goods, each short in its warehouses (sold beyond the stock, before
    // anything came in or after some did, carried short into the other warehouse), fills every
    // shortage at once: the books equal those posted afresh, and again once it is un-audited
    // and audited back.
    void severalGoodsFilledAtOnce()
    {
        const qint64 g1 = newGoods(), g2 = newGoods(), g3 = newGoods();
        const auto one = [&](int djlb, qint64 g, qint64 w, double qty, double price, qint64 to = 0) {
            const Document d = single(djlb, g, w, qty, price, to);
            return d.header.ID > 0 ? d.lines.value(0).ID : 0;
        };
        const qint64 saleG1 = one(5, g1, whA, 3, 9);
        QVERIFY(saleG1 > 0);
        QVERIFY(one(2, g2, whA, 2, 4) > 0);
        const qint64 saleG2 = one(5, g2, whA, 5, 9);
        QVERIFY(saleG2 > 0);
        QVERIFY(one(5, g2, whB, 1, 9) > 0);
        QVERIFY(one(2, g3, whB, 2, 10) > 0);
        QVERIFY(one(9, g3, whB, 4, 0, whA) > 0);
        QVERIFY(one(5, g3, whA, 1, 9) > 0);
        const QList<qint64> goods{g1, g2, g3};
        QVERIFY2(StoreDiffersFromReference(goods).isEmpty(), qPrintable(StoreDiffersFromReference(goods).join(u"; "_s)));

        Document receipt = makeDoc(2, supplier,
                                   {goodsLine(2, g1, whA, 5, 7, piece), goodsLine(2, g2, whA, 4, 6, piece),
                                    goodsLine(2, g2, whB, 2, 8, piece), goodsLine(2, g3, whB, 3, 12, piece)},
                                   {}, u"应付"_s);
        const qint64 id = saveNew(receipt);
        QVERIFY(id > 0);
        const auto costOf = [](qint64 line) { return Num(SqlScalar(u"SELECT CBJE FROM DJL WHERE ID=?"_s, {line})); };
        // Sold before anything came in: costed at what filled it.
        QCOMPARE(costOf(saleG1), 21.0);
        // Two of five at the receipt before it, three filled at 6.
        QCOMPARE(costOf(saleG2), 26.0);
        const Stock a1 = kc(whA, g1), a2 = kc(whA, g2), b2 = kc(whB, g2), b3 = kc(whB, g3);
        QVERIFY(nearCent(a1.sl, 2) && nearCent(a1.je, 14));
        QVERIFY(nearCent(a2.sl, 1) && nearCent(a2.je, 6));
        QVERIFY(nearCent(b2.sl, 1) && nearCent(b2.je, 8));
        QVERIFY(nearCent(b3.sl, 1) && nearCent(b3.je, 12));
        for (const QString &step : {u"filled"_s, u"un-audited"_s, u"audited again"_s}) {
            if (step == u"un-audited"_s)
                QVERIFY(DocumentStore::unaudit(id).ok());
            else if (step == u"audited again"_s)
                QVERIFY(DocumentStore::audit(id).ok());
            const QStringList fresh = StoreDiffersFromReference(goods), broken = BookPropertiesFailing(goods);
            QVERIFY2(fresh.isEmpty(), qPrintable(step + u": "_s + fresh.join(u"; "_s)));
            QVERIFY2(broken.isEmpty(), qPrintable(step + u": "_s + broken.join(u"; "_s)));
        }
        QCOMPARE(costOf(saleG1), 21.0);
        QCOMPARE(costOf(saleG2), 26.0);
    }
};

QTEST_GUILESS_MAIN(TestCostOrder)
#include "tst_costorder.moc"
