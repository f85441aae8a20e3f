// What every document category is, typed out plainly here, against what the program makes of it:
// its number prefix, window, name, money rows, trade sign, source category, how its lines move
// stock, its place in the order, the postings it runs, the stock checks and line entry it gets, the lists of categories
// inside statements as the engine reads them, and the reference books the costing tests hold the
// store against. A category added to one of them and not the others fails here.
#include "ReferenceBook.h"
#include "TestDb.h"

#include "core/books/DocPostings.h"
#include "core/books/DocumentStore.h"
#include "core/books/MoneyDocChecks.h"
#include "core/books/StockDocChecks.h"
#include "core/db/DocTypes.h"
#include "core/db/MessageHook.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "core/lines/LineRules.h"
#include "ui/ReportKind.h"

#include <QtTest>

#include <set>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

enum Cost { NoCost, OwnAmount, FromStock };

// One category as a shop knows it.
struct Expected {
    int djlb;
    const char *prefix;  // "" when its rows carry no number of their own
    const char *window;  // "" when no window opens it
    const char *caption; // its name in ledgers and statements
    int money;           // the category of its money rows, 0 none
    int trade;           // +1 receipt and sale, -1 their returns: settlement tracking, 0 none
    int source;          // the category its lines are taken from, 0 none
    const char *posts;   // what auditing it posts, in order
    int stock;           // +1 its lines add to their warehouse, -1 take out (a transfer too), 0 neither
    Cost cost;           // where a line's cost comes from
    bool placed;         // an audited document has a place in the order of posting
    bool incoming;       // its lines bring goods into a warehouse (a transfer into its second)
    bool stockDoc;       // a stock document with the stock documents' checks
};

// clang-format off
const Expected kCategories[] = {
//   djlb  prefix window      caption      money trade source posts              stock cost       placed incoming stockDoc
    {1,    "JD", "TfrmJDD",   "进货订单",   1501, 0,  0,  "deposit",             0,  NoCost,    false, false, false},
    {2,    "JH", "TfrmJHD",   "进货单",     1501, 1,  1,  "stock sources trade", 1,  OwnAmount, true,  true,  false},
    {3,    "JT", "TfrmJTD",   "进货退货单", 1501, -1, 2,  "stock sources trade", -1, FromStock, true,  false, false},
    {4,    "XD", "TfrmXDD",   "销售订单",   1601, 0,  0,  "deposit",             0,  NoCost,    false, false, false},
    {5,    "XS", "TfrmXSD",   "销售单",     1601, 1,  4,  "stock sources trade", -1, FromStock, true,  false, false},
    {6,    "XT", "TfrmXTD",   "销售退货单", 1601, -1, 5,  "stock sources trade", 1,  FromStock, true,  true,  false},
    {7,    "QR", "TfrmQTRKD", "其他入库单", 0,    0,  0,  "stock",               1,  OwnAmount, true,  true,  true},
    {8,    "QC", "TfrmQTCKD", "其他出库单", 0,    0,  0,  "stock",               -1, FromStock, true,  false, true},
    {9,    "DB", "TfrmDBD",   "调拨单",     0,    0,  0,  "stock",               -1, FromStock, true,  true,  true},
    {10,   "TJ", "TfrmTJD",   "调价单",     0,    0,  0,  "stock",               0,  NoCost,    true,  false, true},
    {11,   "ZC", "TfrmZZCFD", "组装拆分单", 0,    0,  0,  "stock",               0,  NoCost,    true,  false, true},
    {12,   "PD", "TfrmKCPD",  "库存盘点单", 0,    0,  0,  "",                    0,  NoCost,    false, false, false},
    {13,   "BS", "TfrmBSD",   "报损单",     0,    0,  0,  "stock",               -1, FromStock, true,  false, true},
    {14,   "BY", "TfrmBYD",   "报溢单",     0,    0,  0,  "stock",               1,  OwnAmount, true,  true,  true},
    {15,   "FK", "TfrmFKD",   "付款单",     1501, 0,  0,  "settles",             0,  NoCost,    false, false, false},
    {16,   "SK", "TfrmSKD",   "收款单",     1601, 0,  0,  "settles",             0,  NoCost,    false, false, false},
    {17,   "QS", "TfrmQTSRD", "其他收入单", 1601, 0,  0,  "partner",             0,  NoCost,    false, false, false},
    {18,   "YF", "TfrmYBFYD", "一般费用单", 1501, 0,  0,  "partner",             0,  NoCost,    false, false, false},
    {19,   "QK", "TfrmQCKCD", "期初库存",   0,    0,  0,  "stock",               1,  OwnAmount, true,  true,  true},
    {20,   "",   "",          "",           0,    0,  0,  "",                    0,  NoCost,    false, false, false},  // 期初应收/应付
    {21,   "",   "",          "",           0,    0,  0,  "",                    0,  NoCost,    false, false, false},  // 期初预收/预付
    {1101, "",   "",          "组装拆分单", 0,    0,  0,  "",                    -1, FromStock, false, false, false},  // 组装拆分, going out
    {1102, "",   "",          "组装拆分单", 0,    0,  0,  "",                    1,  OwnAmount, false, true,  false},  // 组装拆分, coming in
    {1501, "",   "",          "",           0,    0,  0,  "",                    0,  NoCost,    false, false, false},  // money rows of the supplier side
    {1601, "",   "",          "",           0,    0,  0,  "",                    0,  NoCost,    false, false, false},  // money rows of the customer side
};
// clang-format on

Cost costOf(LineCost c) { return c == LineCost::Discounted ? OwnAmount : c == LineCost::FromStock ? FromStock : NoCost; }

// The postings the table gives a category, named as above.
QString postsOf(const DocKindRow &k)
{
    const std::pair<unsigned, const char *> names[] = {{Posts::OrderDeposit, "deposit"}, {Posts::Stock, "stock"},
                                                       {Posts::SourceLines, "sources"},  {Posts::TradeBooks, "trade"},
                                                       {Posts::Settles, "settles"},      {Posts::PartnerBalance, "partner"}};
    QStringList out;
    for (const auto &[posting, name] : names)
        if (k.postings & posting)
            out << QLatin1String(name);
    return out.join(u' ');
}

// The typed categories meeting `test`.
QList<int> typed(const std::function<bool(const Expected &)> &test)
{
    QList<int> out;
    for (const Expected &e : kCategories)
        if (test(e))
            out << e.djlb;
    return out;
}

}  // namespace

class TestDocKinds : public QObject {
    Q_OBJECT
    test::TestDatabase db;
    QStringList messages;

    // The categories of the rows `condition` picks of a DJ row of each category (alias D).
    static QList<int> picked(const QString &condition)
    {
        QList<int> out;
        bool ok = false;
        for (const QSqlRecord &r : SqlRecords(u"SELECT DJLB FROM DJ D WHERE "_s + condition + u" ORDER BY DJLB"_s, {}, &ok))
            out << r.value(0).toInt();
        if (!ok)
            out << -1;
        return out;
    }

private slots:
    void initTestCase()
    {
        KALMOR_REQUIRE_ENGINE();
        SetCoreMessageHandler([this](const QString &t) { messages << t; });
    }
    void init()
    {
        messages.clear();
        QVERIFY(db.create());
    }
    void cleanup() { db.drop(); }

    // The table holds each typed category once, in category order, and nothing else.
    void tableHoldsTheTypedCategories()
    {
        QList<int> table;
        for (const DocKindRow &k : DocKindRows())
            table << k.djlb;
        QCOMPARE(table, typed([](const Expected &) { return true; }));
        QVERIFY(!IsKnownCategory(0));
        QVERIFY(!IsKnownCategory(22));
        QCOMPARE(KindOf(22).postings, 0u);
        QCOMPARE(StockSign(22), 0);
    }

    void eachCategoryAsTyped_data()
    {
        QTest::addColumn<int>("i");
        for (int i = 0; i < int(std::size(kCategories)); ++i)
            QTest::addRow("%d", kCategories[i].djlb) << i;
    }
    void eachCategoryAsTyped()
    {
        QFETCH(int, i);
        const Expected &e = kCategories[i];
        const DocKindRow &k = KindOf(e.djlb);
        QCOMPARE(k.djlb, e.djlb);
        QCOMPARE(k.role == KindRole::Document, *e.prefix != 0);
        QCOMPARE(DocPrefix(e.djlb), QLatin1String(e.prefix));
        QCOMPARE(ui::DocumentWindowClass(e.djlb), QLatin1String(e.window));
        QCOMPARE(MoneyCategory(e.djlb), e.money);
        QCOMPARE(TradeSign(e.djlb), e.trade);
        QCOMPARE(KindCaption(e.djlb), QString::fromUtf8(e.caption));
        QCOMPARE(SourceCategory(e.djlb), e.source);
        // An order is what a receipt or sale takes its lines from.
        QCOMPARE(IsOrder(e.djlb), e.djlb == 1 || e.djlb == 4);
        // A payment settles the supplier's trade documents, a receipt the customer's.
        const QList<int> settled = e.djlb == 15 ? QList<int>{2, 3} : e.djlb == 16 ? QList<int>{5, 6} : QList<int>();
        QCOMPARE(SettlementSourceCategories(e.djlb), settled);
        QCOMPARE(IsTradeDoc(e.djlb), e.trade != 0);
        QCOMPARE(postsOf(k), QLatin1String(e.posts));
        QCOMPARE(StockSign(e.djlb), e.stock);
        QCOMPARE(TakesPostingPlace(e.djlb), e.placed);
        QCOMPARE(IncomingAny(e.djlb), e.incoming);
        QCOMPARE(IsStockDoc(e.djlb), e.stockDoc);
        if (e.stock != 0 || e.placed)
            QCOMPARE(costOf(LineRulesFor(e.djlb).cost), e.cost);
        // The reference books the costing tests hold the store against say the same.
        QCOMPARE(test::RefSign(e.djlb), e.stock);
        QCOMPARE(test::RefOwnAmount(e.djlb), e.cost == OwnAmount);
    }

    // What places a document in the order of posting: it posts stock, through lines of its own
    // or of its line sets that move or revalue it. A line set belongs to one such document.
    void placeInTheOrderFollowsTheLines()
    {
        std::set<int> sets;
        for (const DocKindRow &k : DocKindRows()) {
            if (k.role == KindRole::LineSet) {
                QVERIFY2(!k.stock.placed && k.postings == 0, qPrintable(QString::number(k.djlb)));
                continue;
            }
            bool moves = false;
            for (const int line : k.lineCategories()) {
                moves = moves || StockKindOf(line).move != StockMove::None;
                if (line != k.djlb) {
                    QCOMPARE(KindOf(line).role, KindRole::LineSet);
                    QVERIFY(sets.insert(line).second);
                }
            }
            QCOMPARE(k.stock.placed, moves);
            QCOMPARE(PostsStock(k.djlb), moves);
        }
        QCOMPARE(QList<int>(sets.begin(), sets.end()), KindCategories([](const DocKindRow &k) { return k.role == KindRole::LineSet; }));
    }

    // The partial unique indexes of every database already made hold these texts, and SQLite uses
    // such an index only for a query that repeats its condition word for word: the text stays.
    void indexConditionsKeepTheirText()
    {
        QCOMPARE(NumberedHeadersSql(u"DJLB"_s), u"DJLB BETWEEN 1 AND 19"_s);
        QCOMPARE(CountReportsSql(u"DJLB"_s), u"DJLB IN (13,14)"_s);
        const QStringList schema = SchemaStatements(CurrentEngine());
        for (const QString &index : {u"UX_DJ_ZDBH_HEADER ON DJ (ZDBH) WHERE DJLB BETWEEN 1 AND 19"_s,
                                     u"UX_DJ_DJBH_HEADER ON DJ (DJBH) WHERE DJLB BETWEEN 1 AND 19"_s,
                                     u"UX_DJ_YDID_DJLB_PD ON DJ (YDID,DJLB) WHERE DJLB IN (13,14) AND YDID > 0"_s})
            QVERIFY2(schema.contains(u"CREATE UNIQUE INDEX IF NOT EXISTS "_s + index), qPrintable(index));
        if (CurrentEngine() != Engine::SQLite)
            return;
        // A number looked up among the numbered headers goes through their index.
        for (const QString &column : {u"DJBH"_s, u"ZDBH"_s}) {
            QSqlQuery q;
            QVERIFY(OpenSQL(q, u"EXPLAIN QUERY PLAN SELECT COUNT(*) FROM DJ WHERE %1=? AND %2"_s.arg(column, NumberedHeadersSql(u"DJLB"_s)),
                            {u"JH-2024-01-010001"_s}));
            QString plan;
            while (q.next())
                plan += q.value(3).toString() + u'\n';
            QVERIFY2(plan.contains(u"UX_DJ_%1_HEADER"_s.arg(column)), qPrintable(plan));
        }
    }

    // Each list of categories made for a statement, as the engine reads it, picks the typed ones.
    void statementListsPickTheTypedCategories()
    {
        for (const Expected &e : kCategories)
            QVERIFY(ExecSQLText(u"INSERT INTO DJ (DJLB,ZDBH,DJBH,SH) VALUES (?,?,?,0)"_s,
                                {e.djlb, u"K%1"_s.arg(e.djlb), u"N%1"_s.arg(e.djlb)}));
        QCOMPARE(picked(NumberedHeadersSql(u"D.DJLB"_s)), typed([](const Expected &e) { return *e.prefix != 0; }));
        QCOMPARE(picked(CountReportsSql(u"D.DJLB"_s)), (QList<int>{13, 14}));
        QCOMPARE(picked(SettlingDocsSql(u"D.DJLB"_s)), (QList<int>{15, 16}));
        QCOMPARE(picked(NotSettlingDocsSql(u"D.DJLB"_s)), typed([](const Expected &e) { return e.djlb != 15 && e.djlb != 16; }));
        QCOMPARE(picked(NotOpeningSql(u"D.DJLB"_s)), typed([](const Expected &e) { return e.djlb != 20 && e.djlb != 21; }));
        QCOMPARE(picked(u"D.DJLB IN (%1)"_s.arg(PostingCategoriesSql())), typed([](const Expected &e) { return e.placed; }));
        QCOMPARE(picked(IncomingAnySql(u"D"_s)), typed([](const Expected &e) { return e.incoming; }));
        QCOMPARE(picked(u"D.DJLB IN (%1)"_s.arg(StockCategoriesSql([](const StockKind &k) { return k.sign() < 0; }))),
                 typed([](const Expected &e) { return e.stock < 0; }));
        for (const int money : {1501, 1601})
            QCOMPARE(picked(u"%1=%2"_s.arg(MoneyCategorySql(u"D.DJLB"_s)).arg(money)),
                     typed([money](const Expected &e) { return e.money == money; }));
        QCOMPARE(picked(MoneyCategorySql(u"D.DJLB"_s) + u" IS NULL"_s), typed([](const Expected &e) { return e.money == 0; }));
    }

    // A category the table does not know is neither stored nor posted: nothing would make its
    // totals, number or postings.
    void unknownCategoryIsRefused_data()
    {
        QTest::addColumn<int>("djlb");
        QTest::newRow("none") << 0;
        QTest::newRow("past the last") << 22;
        QTest::newRow("an assembly's lines") << 1101;
        QTest::newRow("money rows") << 1501;
    }
    void unknownCategoryIsRefused()
    {
        QFETCH(int, djlb);
        Document doc;
        doc.header.DJLB = djlb;
        doc.header.DJRQ = QDate(2024, 3, 1);
        for (const bool asAuditor : {false, true}) {
            messages.clear();
            QCOMPARE(DocumentStore::save(doc, asAuditor).status, StoreResult::Failed);
            QCOMPARE(messages, QStringList{u"单据类别 %1 未知，不能保存。"_s.arg(djlb)});
        }
        QCOMPARE(SqlScalar(u"SELECT COUNT(*) FROM DJ"_s).toInt(), 0);
        if (IsKnownCategory(djlb))
            return;
        messages.clear();
        StockRun run;
        QVERIFY(!PostDocument(doc.header, djlb, 1, run));
        QCOMPARE(messages, QStringList{u"单据类别 %1 未知，不能记账。"_s.arg(djlb)});
    }
};
QTEST_GUILESS_MAIN(TestDocKinds)
#include "tst_dockinds.moc"
