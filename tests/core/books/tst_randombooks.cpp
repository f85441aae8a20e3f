// The books over seeded random histories with negative stock allowed: receipts, sales, returns of
// both, other stock-in and stock-out, loss and surplus, assembly, opening stock, price
// adjustments and many transfers beyond the stock among three or four warehouses, corrected in
// random order (un-audit, delete, re-save audited with other lines, audit again). After every step
// each line's cost and variance and every stock row equal the reference of the rule, what must
// hold of any books holds, and the movement summary (库存汇总表) of every warehouse over the whole
// history is its stock. At the end the documents audited are posted afresh, in their order, into a
// new database: the same documents in the same order give the same costs, whatever was corrected
// on the way.
//
// KALMOR_SEEDS=first:count runs more seeds beside the fixed ones; KALMOR_BOOK_STEPS the steps of
// each (default below).
#include "AcctFixture.h"
#include "BookCheck.h"
#include "LedgerCheck.h"
#include "PriceAdjustTyping.h"
#include "TestDb.h"

#include "core/access/Settings.h"
#include "core/db/MessageHook.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {
// Ten histories of 250 steps: about a minute on each engine on two cores.
constexpr int kDefaultSteps = 250;
}

class TestRandomBooks : public QObject {
    Q_OBJECT
    TestDatabase db;
    std::mt19937 rng;
    int steps = kDefaultSteps;
    QList<qint64> goods, warehouses;
    qint64 supplier = 0, customer = 0;
    QHash<qint64, QList<QPair<qint64, double>>> units;  // goods -> (unit, ratio), the base unit first
    QMap<qint64, Document> docs;                         // the stored documents by ID

    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    template <typename T>
    T pick(const QList<T> &list) { return list[rnd(0, int(list.size()) - 1)]; }

    // Goods, units, warehouses and partners: made in the same order they get the same IDs in a
    // fresh database.
    void makeMasters(int goodsCount, int warehouseCount)
    {
        goods.clear(), warehouses.clear(), units.clear();
        const qint64 piece = addUnit(u"个"_s), box = addUnit(u"盒"_s);
        for (int i = 0; i < goodsCount; ++i) {
            const double ratio = 6 * (i + 1);
            const qint64 g = addGoods(u"货品%1"_s.arg(i), piece, box, ratio);
            goods << g;
            units[g] = {{piece, 1}, {box, ratio}};
        }
        for (int i = 0; i < warehouseCount; ++i)
            warehouses << addWarehouse(u"仓库%1"_s.arg(i));
        supplier = addPartner(u"供应商"_s, 2);
        customer = addPartner(u"客户"_s, 1);
        QVERIFY(SaveSetting(u"FKC"_s, u"-1"_s));  // negative stock allowed
    }

    double held(qint64 ckid, qint64 hpid) { return kc(ckid, hpid).sl; }

    DocLine randomLine(int djlb)
    {
        const qint64 g = pick(goods);
        const auto unit = chance(0.7) ? units[g].first() : pick(units[g]);
        const qint64 wh = pick(warehouses);
        // One draw a statement: the order of draws makes the history, whatever the compiler.
        double qty = rnd(1, 8);
        qty += chance(0.2) ? 0.5 : 0;
        // Transfers mostly beyond what their source holds.
        if (djlb == DJLB::Transfer && chance(0.7))
            qty = std::ceil(std::max(0.0, held(wh, g)) / unit.second) + rnd(1, 6);
        if (chance(0.04) && djlb != DJLB::AssemblyIn && djlb != DJLB::AssemblyOut)
            qty = -qty;  // a line of negative quantity: its goods go the other way
        const double price = rnd(100, 3000) / 100.0;
        const double shl = chance(0.3) ? 13 : 0;
        const double zk = chance(0.2) ? 0.9 : 1;
        DocLine l = goodsLine(djlb, g, wh, qty, price, unit.first, shl, zk);
        if (djlb == DJLB::Transfer)
            l.CKID2 = warehouses[(warehouses.indexOf(wh) + rnd(1, int(warehouses.size()) - 1)) % warehouses.size()];
        return l;
    }

    DocLine priceAdjustLine(qint64 hpid, qint64 ckid) { return TypedPriceAdjustLine(hpid, ckid, units[hpid].first().first, rng); }

    // Return lines from an audited source (a receipt for a purchase return, a sale for a sales
    // return), within what is still returnable.
    bool linesFromSource(Document &d, int sourceKind)
    {
        QList<qint64> sources;
        for (const Document &s : std::as_const(docs))
            if (s.header.DJLB == sourceKind && s.header.SH)
                sources << s.header.ID;
        if (sources.isEmpty())
            return false;
        const Document &src = docs[pick(sources)];
        d.header.DWID = src.header.DWID;
        for (const DocLine &s : src.lines) {
            const double open = s.sl() - num(u"SELECT THSL FROM DJL WHERE ID=?"_s, {s.ID});
            if (open <= 0 || chance(0.3))
                continue;
            DocLine l = goodsLine(d.header.DJLB, s.HPID, s.CKID, chance(0.6) ? open : std::ceil(open / 2), s.DJ, s.DWID);
            l.YDID = s.ID;
            d.lines << l;
        }
        return !d.lines.isEmpty();
    }

    std::optional<Document> newDocument()
    {
        static const QList<int> kinds{2, 2, 3, 5, 5, 6, 6, 7, 8, 9, 9, 9, 9, 9, 9, 10, 11, 13, 14, 19};
        const int djlb = pick(kinds);
        Document d = makeDoc(djlb, djlb <= 3 ? supplier : djlb <= 6 ? customer : 0, {});
        switch (djlb) {
        case 3: case 6:
            if (!linesFromSource(d, djlb == 3 ? 2 : 5))
                return std::nullopt;
            break;
        case 10: {
            const qint64 hpid = pick(goods);
            d.lines << priceAdjustLine(hpid, pick(warehouses));
            break;
        }
        case 11:
            for (int i = rnd(1, 2); i > 0; --i)
                d.lines << randomLine(DJLB::AssemblyOut);
            d.lines << randomLine(DJLB::AssemblyIn);
            break;
        default:
            for (int i = rnd(1, 3); i > 0; --i)
                d.lines << randomLine(djlb);
        }
        return d;
    }

    // Other lines for a document saved again: a quantity changed, a line added or dropped, a
    // price adjustment typed again against the stock of now.
    void edit(Document &d)
    {
        const int djlb = d.header.DJLB;
        DocLine &l = d.lines[rnd(0, int(d.lines.size()) - 1)];
        const bool isReturn = djlb == 3 || djlb == 6;
        DocLine again;
        if (djlb == DJLB::PriceAdjust) {
            again = priceAdjustLine(l.HPID, l.CKID);
        } else if (!isReturn && chance(0.2) && d.lines.size() > 1) {
            d.lines.removeAt(rnd(0, int(d.lines.size()) - 1));
            return;
        } else if (!isReturn && chance(0.25)) {
            d.lines << randomLine(djlb == 11 ? DJLB::AssemblyOut : djlb);
            return;
        } else {
            const double sl = isReturn ? std::max(1.0, l.sl() - rnd(0, 2)) : l.sl() + rnd(-3, 3);
            again = goodsLine(l.DJLB, l.HPID, l.CKID, sl == 0 ? 1 : sl, l.DJ, l.DWID, l.SHL, l.zk());
            again.CKID2 = l.CKID2, again.YDID = l.YDID;
        }
        again.ID = l.ID, again.GUID = l.GUID;
        l = again;
    }

    void reload(qint64 id)
    {
        const std::optional<Document> d = DocumentStore::load(id);
        if (d)
            docs[id] = *d;
        else
            docs.remove(id);
    }

    // A new document gets its numbers as a window's 新增 draws them.
    static StoreResult save(Document &d, bool asAuditor)
    {
        if (d.header.DJBH.isEmpty()) {
            const QString prefix = DocPrefix(d.header.DJLB);
            d.header.DJBH = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
            d.header.ZDBH = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, prefix);
        }
        return DocumentStore::save(d, asAuditor);
    }

    // One random action: what it was, and how the store answered.
    StoreResult step(QString &what)
    {
        const int op = rnd(0, 99);
        if (op < 45 || docs.isEmpty()) {
            std::optional<Document> d = newDocument();
            what = u"nothing to return"_s;
            if (!d)
                return StoreResult{StoreResult::Refused};
            const bool audited = chance(0.85);
            what = u"new %1%2"_s.arg(d->header.DJLB).arg(audited ? u" audited"_s : QString());
            const StoreResult r = save(*d, audited);
            if (r.ok())
                reload(r.id);
            return r;
        }
        const qint64 id = pick(docs.keys());
        Document d = docs[id];
        what = u"document %1 (%2): "_s.arg(id).arg(d.header.DJLB);
        StoreResult r;
        if (op < 65) {
            edit(d);
            const bool audited = chance(0.8);
            what += audited ? u"saved again audited"_s : u"saved again"_s;
            r = save(d, audited);
        } else if (op < 90) {
            what += d.header.SH ? u"un-audited"_s : u"audited"_s;
            r = d.header.SH ? DocumentStore::unaudit(id) : DocumentStore::audit(id);
        } else {
            what += u"deleted"_s;
            r = DocumentStore::remove(id);
        }
        reload(id);
        return r;
    }

    // And the movement summary of each warehouse over the whole history, through the report's own
    // statement, is its stock row and the reference's.
    static void booksHold(const QString &when)
    {
        RefBooks books;
        const QStringList differ = StoreDiffersFromReference({}, &books), broken = BookPropertiesFailing();
        QVERIFY2(differ.isEmpty(), qPrintable(when + u": "_s + differ.mid(0, 8).join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(when + u": "_s + broken.mid(0, 8).join(u"; "_s)));
        const QStringList ledger = LedgerDiffersFromStock(&books.rows);
        QVERIFY2(ledger.isEmpty(), qPrintable(when + u": "_s + ledger.mid(0, 8).join(u"; "_s)));
    }

    // The audited documents in their order, and what the books hold on them: each line's cost and
    // variance (a price adjustment's SL, JE, ZHJE) by the ID of the line it was posted from
    // (`from`: line ID now -> then; none: itself), each stock row with its latest incoming line.
    struct Final {
        QList<Document> docs;
        QMap<qint64, QString> lines;
        QStringList rows;
    };
    static Final finalBooks(const QHash<qint64, qint64> &from = {})
    {
        Final f;
        for (const QSqlRecord &r : SqlRecords(u"SELECT ID FROM DJ WHERE SH<>0 AND SHXH IS NOT NULL ORDER BY SHXH"_s)) {
            const std::optional<Document> d = DocumentStore::load(r.value(0).toLongLong());
            if (!d)
                continue;
            for (const DocLine &l : d->lines) {
                const QSqlRecord s = SqlRecord(u"SELECT CBJE, CBCY, SL, JE, ZHJE FROM DJL WHERE ID=?"_s, {l.ID});
                f.lines.insert(from.value(l.ID, l.ID),
                               l.DJLB == DJLB::PriceAdjust
                                   ? u"SL %1 JE %2 ZHJE %3"_s.arg(Num(s.value(2))).arg(Num(s.value(3))).arg(Num(s.value(4)))
                                   : u"%1/%2"_s.arg(Num(s.value(0))).arg(Num(s.value(1))));
            }
            f.docs << *d;
        }
        for (const QSqlRecord &r : SqlRecords(u"SELECT CKID, HPID, SL, JE, ZJLID FROM KC ORDER BY CKID, HPID"_s)) {
            const qint64 latest = r.value(4).toLongLong();
            if (Num(r.value(2)) != 0 || Num(r.value(3)) != 0 || latest != 0)
                f.rows << u"%1/%2 %3 %4 %5"_s.arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()).arg(Num(r.value(2)))
                              .arg(Num(r.value(3))).arg(from.value(latest, latest));
        }
        return f;
    }

    // The audited documents posted afresh in their order into a new database: the books must be
    // the same. A price adjustment of a warehouse that holds nothing at its place (kept audited
    // while a correction before it emptied the warehouse) changes nothing there, and the store
    // refuses to audit it anew: it is left out, and so are its own lines from the comparison.
    void replay(int goodsCount, int warehouseCount)
    {
        Final before = finalBooks();
        db.drop();
        QVERIFY(db.create());
        const QList<qint64> goodsBefore = goods, warehousesBefore = warehouses;
        makeMasters(goodsCount, warehouseCount);
        QCOMPARE(goods, goodsBefore);
        QCOMPARE(warehouses, warehousesBefore);
        QHash<qint64, qint64> now, from;  // line ID then -> now, and back
        for (const Document &stored : std::as_const(before.docs)) {
            Document d = stored;
            d.header.ID = 0;
            d.header.GUID.clear(), d.header.DJBH.clear(), d.header.ZDBH.clear();
            d.header.SH = false, d.header.SHXH = 0, d.header.BBH = 0;
            for (DocLine &l : d.lines) {
                l.ID = 0;
                l.GUID.clear(), l.ZDBH.clear();
                l.SHSL = l.THSL = 0;
                l.YDID = now.value(l.YDID);
            }
            const StoreResult r = save(d, true);
            QVERIFY2(r.status != StoreResult::Failed, "a document posted afresh failed");
            if (!r.ok()) {
                QVERIFY2(stored.header.DJLB == DJLB::PriceAdjust,
                         qPrintable(u"document %1 posted afresh was refused: "_s.arg(stored.header.ID) + r.refusal.messages.join(u' ')));
                for (const DocLine &l : stored.lines)
                    before.lines.remove(l.ID);
                continue;
            }
            for (int i = 0; i < d.lines.size(); ++i) {
                now.insert(stored.lines[i].ID, d.lines[i].ID);
                from.insert(d.lines[i].ID, stored.lines[i].ID);
            }
        }
        const Final after = finalBooks(from);
        QCOMPARE(after.lines, before.lines);
        QCOMPARE(after.rows, before.rows);
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
        if (const int n = qEnvironmentVariableIntValue("KALMOR_BOOK_STEPS"); n > 0)
            steps = n;
    }
    void init() { QVERIFY(db.create()); }
    void cleanup()
    {
        docs.clear();
        db.drop();
    }

    void randomHistories_data()
    {
        QTest::addColumn<unsigned>("seed");
        for (const unsigned s : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 97036u})
            QTest::newRow(qPrintable(u"seed %1"_s.arg(s))) << s;
        for (const unsigned s : ExtraSeeds())
            QTest::newRow(qPrintable(u"seed %1"_s.arg(s))) << s;
    }
    void randomHistories()
    {
        QFETCH(unsigned, seed);
        rng.seed(seed);
        const int goodsCount = 2 + int(seed % 2), warehouseCount = 3 + int(seed / 2 % 2);
        makeMasters(goodsCount, warehouseCount);
        int corrections = 0;
        for (int i = 0; i < steps; ++i) {
            QString what;
            const StoreResult r = step(what);
            QVERIFY2(r.status != StoreResult::Failed, qPrintable(u"seed %1, step %2: %3 failed"_s.arg(seed).arg(i).arg(what)));
            corrections += r.ok() && !what.startsWith(u"new"_s);
            booksHold(u"seed %1, step %2, %3"_s.arg(seed).arg(i).arg(what));
            if (QTest::currentTestFailed())
                return;
        }
        int audited = 0, transfers = 0;
        for (const Document &d : std::as_const(docs)) {
            audited += d.header.SH;
            transfers += d.header.SH && d.header.DJLB == DJLB::Transfer;
        }
        qInfo() << "seed" << seed << "stored" << docs.size() << "audited" << audited << "transfers" << transfers
                << "corrections" << corrections;
        QVERIFY2(audited > steps / 8 && corrections > steps / 10, "too few actions went through to mean anything");
        replay(goodsCount, warehouseCount);
    }
};

QTEST_GUILESS_MAIN(TestRandomBooks)
#include "tst_randombooks.moc"
