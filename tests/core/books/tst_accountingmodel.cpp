// Model-based test of the accounting core: seeded random sequences of saves (by an auditor and
// by a non-auditor), audits, un-audits, edits and deletions over every kind of document, each
// step followed by a comparison of stock, balances, executed and returned quantities and
// settled amounts with a recomputation from the audited documents as stored, and of every line's
// cost and every stock row with the reference of the costing rule (BookCheck.h).
#include "AcctFixture.h"
#include "BalanceModel.h"
#include "BookCheck.h"
#include "PriceAdjustTyping.h"
#include "TestDb.h"

#include "core/books/DocChecks.h"
#include "core/lines/LineRules.h"
#include "core/db/MessageHook.h"
#include "core/books/MoneyDocChecks.h"
#include "core/books/OrderExecution.h"
#include "core/books/Settlement.h"
#include "core/books/StockDocChecks.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace kalmor;
using namespace kalmor::test;
using namespace Qt::StringLiterals;

namespace {

using Pair = QPair<qint64, qint64>;
struct Amounts {
    double a = 0, b = 0, c = 0;
};

bool near(double x, double y) { return std::abs(x - y) < 5e-5; }

// The cost a "window" sends on lines costed from stock; the store must never keep it.
constexpr double kSentCost = 12345.67;

double settleSign(int djlb) { return (djlb == 2 || djlb == 5) ? 1 : (djlb == 3 || djlb == 6) ? -1 : 0; }

// The rules the document windows add to the store: nothing built on a document may lose it,
// quantities stay within their sources, settlements within what is open.
void installWindowRules()
{
    auto refuseIf = [](bool cond, const QString &text) { return cond ? Refusal::message(text) : Refusal(); };
    for (int djlb : {2, 3, 5, 6}) {
        const bool source = djlb == 2 || djlb == 5;
        DocumentStore::addCheck(djlb, StoreAction::Save, [=](const StoreContext &c) {
            if (c.doc.header.ID && DocHasSettlement(c.doc.header.ID))
                return Refusal::message(u"此单已付过款，不能进行修改。"_s);
            if (!c.asAuditor)
                return Refusal();
            if (source) {
                Refusal r = CheckQtyNotBelowReturned(c.doc);
                return r.refused() ? r : CheckQtyAgainstOrder(c.doc);
            }
            return CheckReturnQtyAgainstSource(c.doc);
        });
        DocumentStore::addCheck(djlb, StoreAction::Audit, [=](const StoreContext &c) {
            if (source) {
                Refusal r = CheckQtyNotBelowReturned(c.doc);
                return r.refused() ? r : CheckQtyAgainstOrder(c.doc);
            }
            return CheckReturnQtyAgainstSource(c.doc);
        });
        for (StoreAction a : {StoreAction::Unaudit, StoreAction::Remove}) {
            DocumentStore::addCheck(djlb, a, [=](const StoreContext &c) {
                Refusal r = refuseIf(DocHasSettlement(c.doc.header.ID), u"此单已付过款，不能进行反审。"_s);
                if (!r.refused() && source)
                    r = refuseIf(DocHasReturns(c.doc.header.ID), u"当前单据已被其他单据选中，不能进行反审。"_s);
                return r;
            });
        }
    }
    for (int djlb : {1, 4}) {
        DocumentStore::addCheck(djlb, StoreAction::Save, [](const StoreContext &c) { return CheckOrderQtyNotBelowReceived(c.doc); });
        for (StoreAction a : {StoreAction::Unaudit, StoreAction::Remove})
            DocumentStore::addCheck(djlb, a, [=](const StoreContext &c) {
                return refuseIf(OrderHasReceipts(c.doc.header.ID), u"当前单据已被其他单据选中，不能进行反审。"_s);
            });
    }
    // Payments and receipts settle audited documents of their own partner, within what is open
    // at the save and again at the audit; income and expenses need their subjects and amounts.
    for (int djlb : {15, 16, 17, 18})
        InstallMoneyDocChecks(djlb, u"往来单位不能为空值"_s);
    // The stock documents' own: their stock checks (while FKC forbids negative stock) and the
    // price adjustment's lines.
    for (int djlb : {7, 8, 9, 10, 11, 13, 14, 19})
        InstallStockDocChecks(djlb);
}

// What applying a document again may rightly fix anew: a price adjustment reads the stock it
// revalues again; lines priced at their cost show the cost they were given, and so their
// document's total.
QStringList refixedColumns(int djlb, bool costsChanged)
{
    if (djlb == DJLB::PriceAdjust)
        return {u"DJL.SL"_s, u"DJL.DWID"_s, u"DJL.DJ"_s, u"DJL.JE"_s, u"DJL.ZHJE"_s, u"KC.JE"_s};
    if (!costsChanged)
        return {};
    QStringList c{u"DJL.CBJE"_s, u"DJL.CBCY"_s, u"KC.JE"_s, u"KC.ZJLID"_s};
    if (djlb == 8 || djlb == 9 || djlb == 11 || djlb == 13)
        c << u"DJL.DJ"_s << u"DJL.JE"_s << u"DJL.ZHDJ"_s << u"DJL.ZHJE"_s << u"DJL.HSDJ"_s << u"DJL.JSHJ"_s
          << u"DJ.JE"_s << u"DJ.YJSJE"_s << u"DJ.WJSJE"_s;
    return c;
}

}  // namespace

class TestAccountingModel : public QObject {
    Q_OBJECT
    TestDatabase db;
    std::mt19937 rng;
    QList<qint64> goods, warehouses, suppliers, customers;
    QHash<qint64, QList<QPair<qint64, double>>> units;  // goods -> (unit, ratio)
    QMap<qint64, Document> docs;                         // the stored documents
    int steps = 0, done = 0;
    int lastKind = 0;  // the category of the document the last step acted on

    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    template <typename T>
    T pick(const QList<T> &list) { return list[rnd(0, int(list.size()) - 1)]; }

    double ratio(qint64 hpid, qint64 dwid)
    {
        double r = 1;
        for (const auto &u : units.value(hpid))
            if (u.first == dwid)
                r = u.second;
        return r;
    }

    void recalc(DocLine &l)
    {
        const double sl = l.sl(), t = 1 + l.SHL / 100;
        l.JE = Round4(sl * l.DJ);
        l.ZHJE = Round4(sl * l.DJ * l.zk());
        l.SHE = Round4(sl * l.DJ * l.zk() * l.SHL / 100);
        l.JSHJ = Round4(sl * l.DJ * l.zk() * t);
        // Lines costed from stock get their cost from the store; what a window sends is ignored.
        l.CBJE = LineRulesFor(l.DJLB).cost == LineCost::FromStock ? kSentCost : Round2(*l.JE);
    }

    DocLine priceAdjustLine()
    {
        const qint64 hpid = pick(goods), ckid = pick(warehouses);
        return TypedPriceAdjustLine(hpid, ckid, units[hpid].first().first, rng);
    }

    DocLine randomLine(int djlb)
    {
        const qint64 g = pick(goods);
        const auto unit = pick(units[g]);
        DocLine l = goodsLine(djlb, g, pick(warehouses), rnd(1, 8) + (chance(0.2) ? 0.5 : 0), rnd(100, 2000) / 100.0,
                              unit.first, chance(0.5) ? 13 : 0, chance(0.25) ? 0.9 : 1);
        l.FSL = rnd(0, 2);
        if (djlb == DJLB::Transfer)
            l.CKID2 = chance(0.9) ? warehouses[(warehouses.indexOf(l.CKID) + rnd(1, 2)) % 3] : l.CKID;  // same: refused
        recalc(l);
        return l;
    }

    QList<qint64> auditedOf(int djlb, qint64 partner = 0)
    {
        QList<qint64> ids;
        for (const Document &d : std::as_const(docs))
            if (d.header.DJLB == djlb && d.header.SH && (partner == 0 || d.header.DWID == partner))
                ids << d.header.ID;
        return ids;
    }

    // Lines taken from the open quantity of an audited source document's lines.
    bool linesFromSource(Document &d, int sourceKind, const QString &counter)
    {
        const QList<qint64> sources = auditedOf(sourceKind);
        if (sources.isEmpty())
            return false;
        const Document &src = docs[pick(sources)];
        d.header.DWID = src.header.DWID;
        for (const DocLine &s : src.lines) {
            const double open = s.sl() - num(u"SELECT %1 FROM DJL WHERE ID=?"_s.arg(counter), {s.ID});
            if (open <= 0 || chance(0.3))
                continue;
            DocLine l = s;
            l.ID = 0;
            l.GUID.clear();
            l.DJLB = d.header.DJLB;
            l.YDID = s.ID;
            l.SHSL = l.THSL = 0;
            l.SL = chance(0.7) ? open : std::ceil(open / 2);
            recalc(l);
            d.lines << l;
        }
        return !d.lines.isEmpty();
    }

    void addMoney(Document &d, bool purchaseSide)
    {
        double total = 0;
        for (const DocLine &l : d.lines)
            total += l.JSHJ;
        const int rows = chance(0.5) ? rnd(1, 2) : 0;
        for (int i = 0; i < rows; ++i)
            d.moneyRows << money(Round4(total * rnd(0, 80) / 100.0), chance(0.2) ? (purchaseSide ? 2 : 3) : pick(QList<qint64>{1, 4}));
        const QStringList yy = purchaseSide ? QStringList{u"应付"_s, u"预付"_s, QString()} : QStringList{u"应收"_s, u"预收"_s, QString()};
        d.header.YY = pick(yy);
    }

    std::optional<Document> newDocument()
    {
        static const QList<int> kinds{1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19};
        const int djlb = pick(kinds);
        Document d = makeDoc(djlb, 0, {});
        const bool purchase = djlb <= 3 || djlb == 15 || djlb == 18;
        switch (djlb) {
        case 2: case 5:
            if (chance(0.5) && linesFromSource(d, djlb == 2 ? 1 : 4, u"SHSL"_s))
                break;
            [[fallthrough]];
        case 1: case 4:
            d.header.DWID = pick(djlb <= 3 ? suppliers : customers);
            for (int i = rnd(1, 3); i > 0; --i)
                d.lines << randomLine(djlb);
            break;
        case 3: case 6:
            if (!linesFromSource(d, djlb == 3 ? 2 : 5, u"THSL"_s))
                return std::nullopt;
            break;
        case 10:
            for (int i = rnd(1, 2); i > 0; --i)
                d.lines << priceAdjustLine();
            break;
        case 11:
            // Goods going out, goods coming in: now and then one side is missing (refused).
            for (int i = rnd(chance(0.1) ? 0 : 1, 2); i > 0; --i)
                d.lines << randomLine(DJLB::AssemblyOut);
            for (int i = rnd(chance(0.1) ? 0 : 1, 2); i > 0; --i)
                d.lines << randomLine(DJLB::AssemblyIn);
            break;
        case 15: case 16: {
            d.header.DWID = pick(djlb == 15 ? suppliers : customers);
            QStringList ids;
            for (int kind : djlb == 15 ? QList<int>{2, 3} : QList<int>{5, 6})
                for (qint64 id : auditedOf(kind, d.header.DWID))
                    if (num(u"SELECT WJSJE FROM DJ WHERE ID=?"_s, {id}) != 0 && chance(0.3))
                        ids << QString::number(id);
            AddSettlementSourceDocs(d, true, ids.join(u'|'));
            for (DocLine &l : d.lines)
                l.BCJSJE = Round4(l.WJSJE * rnd(10, 100) / 100.0);
            d.moneyRows << money(rnd(0, 3000) / 10.0, chance(0.2) ? (djlb == 15 ? 2 : 3) : 1);
            d.header.YY = pick(djlb == 15 ? QStringList{u"应付"_s, u"预付"_s} : QStringList{u"应收"_s, u"预收"_s});
            return d;
        }
        case 17: case 18:
            d.header.DWID = pick(chance(0.5) ? suppliers : customers);
            for (int i = rnd(1, 2); i > 0; --i) {
                DocLine l;
                l.KMID = djlb == 17 ? 5 : 7;
                l.JE = rnd(1, 5000) / 10.0;
                d.lines << l;
            }
            break;
        default:
            for (int i = rnd(1, 3); i > 0; --i)
                d.lines << randomLine(djlb);
        }
        if (MoneyCategory(djlb) != 0)
            addMoney(d, purchase);
        return d;
    }

    void edit(Document &d)
    {
        const int djlb = d.header.DJLB;
        if (d.lines.isEmpty())
            return;
        DocLine &l = d.lines[rnd(0, int(d.lines.size()) - 1)];
        if (djlb == 15 || djlb == 16) {
            l.BCJSJE = Round4(l.BCJSJE * rnd(50, 120) / 100.0);
        } else if (djlb == 17 || djlb == 18) {
            l.JE = rnd(1, 5000) / 10.0;
        } else if (djlb == 10) {
            RetypePriceAdjust(l, rng);
        } else if (chance(0.2) && d.lines.size() > 1) {
            d.lines.removeAt(rnd(0, int(d.lines.size()) - 1));
        } else if (chance(0.2) && djlb != 3 && djlb != 6) {
            d.lines << randomLine(djlb == 11 ? (chance(0.5) ? DJLB::AssemblyOut : DJLB::AssemblyIn) : djlb);
        } else {
            l.SL = std::max(0.5, l.sl() + rnd(-3, 3));
            recalc(l);
        }
        if (!d.moneyRows.isEmpty() && chance(0.3))
            d.moneyRows[0].JE = Round4(d.moneyRows[0].JE * rnd(0, 150) / 100.0);
    }

    // The cost amounts of a document's stored lines.
    QString lineCosts(qint64 id)
    {
        QString out;
        QSqlQuery q;
        if (OpenSQL(q, u"SELECT L.CBJE, L.CBCY FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.ID=? ORDER BY L.ID"_s, {id}))
            while (q.next())
                out += q.value(0).toString() + u'/' + q.value(1).toString() + u' ';
        return out;
    }

    QHash<Pair, double> stockQuantities()
    {
        QHash<Pair, double> out;
        QSqlQuery q;
        if (OpenSQL(q, u"SELECT CKID, HPID, SL FROM KC"_s))
            while (q.next())
                out.insert(Pair(q.value(0).toLongLong(), q.value(1).toLongLong()), Num(q.value(2)));
        return out;
    }

    void reload(qint64 id)
    {
        const std::optional<Document> d = DocumentStore::load(id);
        if (d)
            docs[id] = *d;
        else
            docs.remove(id);
    }

    // TRACE (temporary)
    void trace(const QString &what, qint64 id, const Document &d, const StoreResult &r)
    {
        if (!qEnvironmentVariableIsSet("KALMOR_TRACE"))
            return;
        QStringList lines;
        for (const QSqlRecord &l : SqlRecords(u"SELECT L.ID, L.DJLB, L.HPID, L.CKID, L.CKID2, L.SL, L.DWID, L.CBJE, L.SHXH FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH WHERE H.ID=? ORDER BY L.ID"_s, {id}))
            lines << u"[%1 c%2 g%3 w%4>%5 q%6 u%7 cost%8 p%9]"_s.arg(l.value(0).toString(), l.value(1).toString(), l.value(2).toString(), l.value(3).toString(), l.value(4).toString(), l.value(5).toString(), l.value(6).toString(), l.value(7).toString(), l.value(8).toString());
        qWarning().noquote() << what << id << d.header.DJLB << r.status << lines.join(u' ');
    }
    bool step()
    {
        const int op = rnd(0, 99);
        if (op < 35 || docs.isEmpty()) {
            std::optional<Document> d = newDocument();
            if (!d)
                return true;
            lastKind = d->header.DJLB;
            const StoreResult r = DocumentStore::save(*d, chance(0.7));
            trace(u"new"_s, r.id, *d, r);
            if (r.ok())
                reload(r.id);
            else if (r.status != StoreResult::Refused)
                qWarning() << "new" << d->header.DJLB << r.status << r.refusal.messages;
            return r.status != StoreResult::Failed;
        }
        const qint64 id = pick(docs.keys());
        lastKind = docs[id].header.DJLB;
        StoreResult r;
        if (op < 55) {
            Document d = docs[id];
            edit(d);
            r = DocumentStore::save(d, chance(0.7));
            trace(u"resave"_s, id, d, r);
        } else if (op < 72) {
            const bool was = docs[id].header.SH;
            r = docs[id].header.SH ? DocumentStore::unaudit(id) : DocumentStore::audit(id);
            trace(was ? u"unaudit"_s : u"audit"_s, id, docs[id], r);
        } else if (op < 82) {
            trace(u"remove-before"_s, id, docs[id], StoreResult());
            r = DocumentStore::remove(id);
            trace(u"remove"_s, id, docs[id], r);
        } else {
            // Audit then un-audit restores every stored value exactly, the place in the order and
            // the version aside, but for the costs of the document itself: auditing fixes them
            // from the stock of the moment where an estimate stood. (Un-audit then audit puts the
            // document at the end of the order, after what came since: verify() judges that.)
            // A price adjustment reads the stock it revalues again whenever it is applied.
            const int djlb = docs[id].header.DJLB;
            const QStringList places{u"DJ.SHXH"_s, u"DJ.BBH"_s, u"DJL.SHXH"_s, u"KC.ZHXH"_s};
            const QStringList refixed = refixedColumns(djlb, false) + places,
                              lineCost = refixedColumns(djlb, true) + refixed;
            QStringList costsOfLines = lineCost;
            costsOfLines.removeAll(u"KC.JE"_s);
            const QString whole = snapshot(true, refixed), beforeButLineCosts = snapshot(true, costsOfLines),
                          costsBefore = lineCosts(id);
            const bool audited = docs[id].header.SH;
            r = audited ? DocumentStore::unaudit(id) : DocumentStore::audit(id);
            trace(u"roundtrip1"_s, id, docs[id], r);
            if (r.ok()) {
                const StoreResult back = audited ? DocumentStore::audit(id) : DocumentStore::unaudit(id);
                trace(u"roundtrip2"_s, id, docs[id], back);
                const bool same = audited || (lineCosts(id) == costsBefore ? snapshot(true, refixed) == whole
                                                                           : snapshot(true, costsOfLines) == beforeButLineCosts);
                if (back.ok() && !same) {
                    qWarning() << "round trip of document" << id << "changed stored values";
                    if (qEnvironmentVariableIsSet("KALMOR_TRACE")) {  // TRACE
                        const QString now = lineCosts(id) == costsBefore ? snapshot(true, refixed) : snapshot(true, costsOfLines);
                        const QStringList a = (lineCosts(id) == costsBefore ? whole : beforeButLineCosts).split(u'\n'), b = now.split(u'\n');
                        for (const QString &x : a) if (!b.contains(x)) qWarning().noquote() << "  before:" << x;
                        for (const QString &x : b) if (!a.contains(x)) qWarning().noquote() << "  after: " << x;
                        qWarning() << costsBefore << lineCosts(id);
                        for (const RefLine &l : ReadRefLines())
                            qWarning().noquote() << u"  g%1 p%2 #%3 c%4 w%5>%6 n%7 own%8 zhje%9"_s.arg(l.hpid).arg(l.place).arg(l.id).arg(l.djlb).arg(l.ckid).arg(l.ckid2).arg(l.base).arg(l.own).arg(l.zhje);
                        verify();
                    }
                    return false;
                }
            }
        }
        if (r.ok())
            ++done;
        reload(id);
        return r.status != StoreResult::Failed;
    }

    // Stock, balances, counters and settled amounts against the audited documents.
    void verify()
    {
        QHash<Pair, Amounts> stock;
        QHash<qint64, Amounts> owed;
        QHash<qint64, double> shsl, thsl, settled, trackPaid;
        for (const Document &d : std::as_const(docs)) {
            const DocHeader &h = d.header;
            double total = 0;
            for (const DocLine &l : d.lines) {  // fixed when applied, an estimate before
                QVERIFY2(!(LineRulesFor(l.DJLB).cost == LineCost::FromStock && l.CBJE == kSentCost),
                         qPrintable(u"line %1 kept the cost its window sent"_s.arg(l.ID)));
                // Lines without a price of their own show their cost as price and amounts.
                if (LineRulesFor(l.DJLB).amountsFromCost)
                    QVERIFY2(near(l.je(), l.CBJE) && near(l.JSHJ, l.CBJE) && (l.sl() == 0 || near(l.DJ, Round4(l.CBJE / l.sl()))),
                             qPrintable(u"line %1 does not show its cost"_s.arg(l.ID)));
                if (l.DJLB != DJLB::AssemblyOut)
                    total += l.JSHJ;
            }
            // A stock document is worth its lines (an assembly what it brings in); a loss or
            // surplus report carries no total.
            if (IsStockDoc(h.DJLB))
                QVERIFY2(near(h.JE, h.DJLB == DJLB::Loss || h.DJLB == DJLB::Surplus ? 0 : Round4(total)),
                         qPrintable(u"total of document %1"_s.arg(h.ID)));
            if (!h.SH)
                continue;
            Amounts &b = owed[h.DWID];
            AddToBalance(d, customers.contains(h.DWID), b.a, b.b);
            for (const DocLine &l : d.lines) {
                const int s = StockSign(l.DJLB);
                if (h.DJLB == 10) {
                    stock[Pair(l.CKID, l.HPID)].b += l.ZHJE - l.je();
                } else if (s != 0 && l.HPID != 0 && h.DJLB != 1 && h.DJLB != 4) {
                    // Each line moves its cost.
                    const double q = l.sl() * ratio(l.HPID, l.DWID);
                    if (l.DJLB == 9) {
                        Amounts &in = stock[Pair(l.CKID2, l.HPID)];
                        in.a += q, in.b += l.CBJE, in.c += l.FSL;
                    }
                    Amounts &a = stock[Pair(l.CKID, l.HPID)];
                    a.a += s * q, a.b += s * l.CBJE, a.c += s * l.FSL;
                }
                if (l.YDID != 0 && (h.DJLB == 2 || h.DJLB == 5))
                    shsl[l.YDID] += l.sl();
                if (l.YDID != 0 && (h.DJLB == 3 || h.DJLB == 6))
                    thsl[l.YDID] += l.sl();
                if (h.DJLB == 15 || h.DJLB == 16) {
                    settled[l.YDID] += settleSign(docs.value(l.YDID).header.DJLB) * l.BCJSJE;
                    trackPaid[l.YDID] += l.BCJSJE;
                }
            }
        }
        const QStringList differ = StoreDiffersFromReference(), broken = BookPropertiesFailing();
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u"; "_s)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u"; "_s)));
        QSqlQuery q;
        QVERIFY(OpenSQL(q, u"SELECT CKID, HPID, SL, JE, FSL FROM KC"_s));
        QSet<Pair> seen;
        while (q.next()) {
            const Pair p(q.value(0).toLongLong(), q.value(1).toLongLong());
            QVERIFY2(!seen.contains(p), "two stock rows for one pair");
            seen.insert(p);
            const Amounts e = stock.value(p);
            // The value: the reference of the rule says what it is (the documents held here keep the
            // costs they were loaded with; a correction costs others again).
            QVERIFY2(near(Num(q.value(2)), e.a) && near(Num(q.value(4)), e.c),
                     qPrintable(u"KC %1/%2: %3 %4 %5 expected %6 %7 %8"_s.arg(p.first).arg(p.second)
                                    .arg(Num(q.value(2))).arg(Num(q.value(3))).arg(Num(q.value(4)))
                                    .arg(e.a).arg(e.b).arg(e.c)));
            stock.remove(p);
        }
        for (auto it = stock.cbegin(); it != stock.cend(); ++it)
            QVERIFY2(near(it->a, 0) && near(it->c, 0), "a posted stock row is missing");
        QVERIFY(OpenSQL(q, u"SELECT DWID, YSYF, YUSYF FROM WLDWZ"_s));
        while (q.next()) {
            const Amounts e = owed.take(q.value(0).toLongLong());
            QVERIFY2(near(Num(q.value(1)), e.a) && near(Num(q.value(2)), e.b),
                     qPrintable(u"WLDWZ %1: %2 %3 expected %4 %5"_s.arg(q.value(0).toLongLong())
                                    .arg(Num(q.value(1))).arg(Num(q.value(2))).arg(e.a).arg(e.b)));
        }
        for (const Amounts &e : std::as_const(owed))
            QVERIFY2(near(e.a, 0) && near(e.b, 0), "a posted balance row is missing");
        QVERIFY(OpenSQL(q, u"SELECT ID, DJLB, SHSL, THSL FROM DJL WHERE DJLB IN (1,2,4,5)"_s));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const int djlb = q.value(1).toInt();
            const double expected = (djlb == 1 || djlb == 4) ? shsl.value(id) : thsl.value(id);
            QVERIFY2(near(Num(q.value((djlb == 1 || djlb == 4) ? 2 : 3)), expected), qPrintable(u"counter of line %1"_s.arg(id)));
        }
        QVERIFY(OpenSQL(q, u"SELECT ID, DJLB, JE, YJSJE, WJSJE, BCJSJE FROM DJ WHERE DJLB IN (2,3,5,6)"_s));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const double je = Num(q.value(2)), yj = Num(q.value(3)), wj = Num(q.value(4)), bcj = Num(q.value(5));
            QVERIFY2(near(yj + wj, je), qPrintable(u"YJSJE + WJSJE <> JE on document %1"_s.arg(id)));
            QVERIFY2(near(yj, bcj + settled.value(id)), qPrintable(u"settled amount of document %1"_s.arg(id)));
            QVERIFY2(wj > -5e-5, qPrintable(u"document %1 settled beyond its total"_s.arg(id)));
        }
        QVERIFY(OpenSQL(q, u"SELECT YDID, JE, YJSJE, WJSJE, BCJSJE, YE FROM DJL WHERE ZDBH IS NULL"_s));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const Document d = docs.value(id);
            double T = 0, P = 0;
            if (d.header.SH) {
                for (const DocLine &l : d.lines)
                    T += l.JSHJ;
                for (const MoneyRow &m : d.moneyRows)
                    P += m.JE;
            }
            const double n = settleSign(d.header.DJLB), S0 = std::min(T, P), b = trackPaid.value(id);
            QVERIFY2(near(Num(q.value(1)), n * T) && near(Num(q.value(2)), b) && near(Num(q.value(3)), n * T - b)
                         && near(Num(q.value(4)), n * S0) && near(Num(q.value(5)), n * (T - S0) - b),
                     qPrintable(u"tracking row of document %1"_s.arg(id)));
        }
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([](const QString &) {});
        steps = qEnvironmentVariableIntValue("KALMOR_MODEL_STEPS");
        if (steps <= 0)
            steps = 700;
    }
    void init() { QVERIFY(db.create()); }
    void cleanup()
    {
        DocumentStore::clearChecks();
        docs.clear();
        goods.clear(), warehouses.clear(), suppliers.clear(), customers.clear(), units.clear();
        db.drop();
    }

    void randomSequences_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<bool>("negativeStockAllowed");
        // A few histories of 700 steps each: the whole run must leave room for the other suites
        // on a two-core machine (KALMOR_SEEDS runs more beside them).
        QTest::newRow("seed 1") << 1u << true;
        QTest::newRow("seed 2, stock check on") << 2u << false;
        QTest::newRow("seed 3") << 3u << true;
        // A document saved again at its place with a line of goods it did not name before, ahead
        // of a shortage of those goods in another warehouse.
        QTest::newRow("seed 313") << 313u << true;
        // A sale saved again without the audit right and then by an auditor, after a return of it.
        QTest::newRow("seed 130") << 130u << true;
        // Transfers and losses beyond the stock round three warehouses, filled by a stock-in that
        // is then taken back.
        QTest::newRow("seed 134") << 134u << true;
        // A sales return into an empty warehouse, costed at the latest goods to come in anywhere
        // (a stock-in), filling a transfer that had gone out of that warehouse beyond its stock;
        // the stock-in then taken back, so that the latest goods to come in are other lines.
        QTest::newRow("seed 16015") << 16015u << true;
        // A round of transfers beyond the stock across three warehouses, which once left a
        // warehouse worth more a unit than anything that came into the goods.
        QTest::newRow("seed 97036") << 97036u << true;
        for (const unsigned s : ExtraSeeds())  // every third with the stock check on
            QTest::newRow(qPrintable(u"seed %1"_s.arg(s))) << s << (s % 3 != 0);
    }
    void randomSequences()
    {
        QFETCH(unsigned, seed);
        QFETCH(bool, negativeStockAllowed);
        rng.seed(seed);
        done = 0;
        const qint64 piece = addUnit(u"个"_s), box = addUnit(u"盒"_s), crate = addUnit(u"箱"_s);
        for (int i = 0; i < 4; ++i) {
            const double r1 = 6 * (i + 1), r2 = r1 * 10;
            const qint64 g = addGoods(u"货品%1"_s.arg(i), piece, box, r1, i % 2 ? crate : 0, i % 2 ? r2 : 0);
            goods << g;
            units[g] = {{piece, 1}, {box, r1}};
            if (i % 2)
                units[g] << QPair<qint64, double>{crate, r2};
        }
        for (int i = 0; i < 3; ++i)
            warehouses << addWarehouse(u"仓库%1"_s.arg(i));
        for (int i = 0; i < 2; ++i) {
            suppliers << addPartner(u"供应商%1"_s.arg(i), 2);
            customers << addPartner(u"客户%1"_s.arg(i), 1);
        }
        installWindowRules();
        if (!negativeStockAllowed) {
            QVERIFY(ExecSQLText(u"INSERT INTO STSZ (SNAME,SVALUE) VALUES ('FKC','0')"_s));
            DocumentStore::addCheck(5, StoreAction::Save, [](const StoreContext &c) {
                return c.asAuditor ? CheckStockEnough(c.doc) : Refusal();
            });
        }
        for (int i = 0; i < steps; ++i) {
            const QHash<Pair, double> stockBefore = stockQuantities();
            QVERIFY2(step(), qPrintable(u"step %1 failed"_s.arg(i)));
            verify();
            // While negative stock is forbidden, no stock document takes a stock row below 0
            // (or further below), whether it applies or is reversed.
            if (!negativeStockAllowed && IsStockDoc(lastKind)) {
                const QHash<Pair, double> after = stockQuantities();
                for (auto it = after.cbegin(); it != after.cend(); ++it)
                    QVERIFY2(it.value() > -5e-5 || it.value() > stockBefore.value(it.key()) - 5e-5,
                             qPrintable(u"a document of category %1 left KC %2/%3 at %4"_s.arg(lastKind)
                                            .arg(it.key().first).arg(it.key().second).arg(it.value())));
            }
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(u"seed %1, step %2"_s.arg(seed).arg(i)));
        }
        QMap<int, int> kinds;
        int audited = 0;
        for (const Document &d : std::as_const(docs)) {
            ++kinds[d.header.DJLB];
            audited += d.header.SH;
        }
        qInfo() << "actions done" << done << "of" << steps << "stored" << docs.size() << "audited" << audited << kinds;
        QVERIFY2(done > steps / 4, "too few actions went through to mean anything");
    }
};

QTEST_GUILESS_MAIN(TestAccountingModel)
#include "tst_accountingmodel.moc"
