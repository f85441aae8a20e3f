// What every document category is, typed out plainly here, against what the program makes of it:
// its number prefix, window, money rows, how its lines move stock, its place in the order, the
// stock checks and line entry it gets, and the reference books the costing tests hold the store
// against.
#include "ReferenceBook.h"

#include "core/books/StockDocChecks.h"
#include "core/db/DocTypes.h"
#include "core/lines/LineRules.h"
#include "ui/ReportKind.h"

#include <QtTest>

using namespace kalmor;
using namespace Qt::StringLiterals;

namespace {

enum Cost { NoCost, OwnAmount, FromStock };

// One category as a shop knows it.
struct Expected {
    int djlb;
    const char *prefix;  // "" when its rows carry no number of their own
    const char *window;  // "" when no window opens it
    int money;           // the category of its money rows, 0 none
    int stock;           // +1 its lines add to their warehouse, -1 take out (a transfer too), 0 neither
    Cost cost;           // where a line's cost comes from
    bool placed;         // an audited document has a place in the order of posting
    bool incoming;       // its lines bring goods into a warehouse (a transfer into its second)
    bool stockDoc;       // a stock document with the stock documents' checks
};

// clang-format off
const Expected kCategories[] = {
    {1,    "JD", "TfrmJDD",   1501,  0, NoCost,    false, false, false},  // 进货订单
    {2,    "JH", "TfrmJHD",   1501,  1, OwnAmount, true,  true,  false},  // 进货单
    {3,    "JT", "TfrmJTD",   1501, -1, FromStock, true,  false, false},  // 进货退货单
    {4,    "XD", "TfrmXDD",   1601,  0, NoCost,    false, false, false},  // 销售订单
    {5,    "XS", "TfrmXSD",   1601, -1, FromStock, true,  false, false},  // 销售单
    {6,    "XT", "TfrmXTD",   1601,  1, FromStock, true,  true,  false},  // 销售退货单
    {7,    "QR", "TfrmQTRKD", 0,     1, OwnAmount, true,  true,  true},   // 其他入库单
    {8,    "QC", "TfrmQTCKD", 0,    -1, FromStock, true,  false, true},   // 其他出库单
    {9,    "DB", "TfrmDBD",   0,    -1, FromStock, true,  true,  true},   // 调拨单
    {10,   "TJ", "TfrmTJD",   0,     0, NoCost,    true,  false, true},   // 调价单
    {11,   "ZC", "TfrmZZCFD", 0,     0, NoCost,    true,  false, true},   // 组装拆分单
    {12,   "PD", "TfrmKCPD",  0,     0, NoCost,    false, false, false},  // 库存盘点单
    {13,   "BS", "TfrmBSD",   0,    -1, FromStock, true,  false, true},   // 报损单
    {14,   "BY", "TfrmBYD",   0,     1, OwnAmount, true,  true,  true},   // 报溢单
    {15,   "FK", "TfrmFKD",   1501,  0, NoCost,    false, false, false},  // 付款单
    {16,   "SK", "TfrmSKD",   1601,  0, NoCost,    false, false, false},  // 收款单
    {17,   "QS", "TfrmQTSRD", 1601,  0, NoCost,    false, false, false},  // 其他收入单
    {18,   "YF", "TfrmYBFYD", 1501,  0, NoCost,    false, false, false},  // 一般费用单
    {19,   "QK", "TfrmQCKCD", 0,     1, OwnAmount, true,  true,  true},   // 期初库存
    {20,   "",   "",          0,     0, NoCost,    false, false, false},  // 期初应收/应付
    {21,   "",   "",          0,     0, NoCost,    false, false, false},  // 期初预收/预付
    {1101, "",   "",          0,    -1, FromStock, false, false, false},  // 组装拆分, going out
    {1102, "",   "",          0,     1, OwnAmount, false, true,  false},  // 组装拆分, coming in
    {1501, "",   "",          0,     0, NoCost,    false, false, false},  // money rows of the supplier side
    {1601, "",   "",          0,     0, NoCost,    false, false, false},  // money rows of the customer side
};
// clang-format on

Cost costOf(LineCost c) { return c == LineCost::Discounted ? OwnAmount : c == LineCost::FromStock ? FromStock : NoCost; }

}  // namespace

class TestDocKinds : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(DocPrefix(e.djlb), QLatin1String(e.prefix));
        QCOMPARE(ui::DocumentWindowClass(e.djlb), QLatin1String(e.window));
        QCOMPARE(MoneyCategory(e.djlb), e.money);
        QCOMPARE(StockSign(e.djlb), e.stock);
        QCOMPARE(TakesPostingPlace(e.djlb), e.placed);
        QCOMPARE(IncomingAny(e.djlb), e.incoming);
        QCOMPARE(IsStockDoc(e.djlb), e.stockDoc);
        QCOMPARE(IsTradeDoc(e.djlb), e.djlb == 2 || e.djlb == 3 || e.djlb == 5 || e.djlb == 6);
        if (e.stock != 0 || e.placed)
            QCOMPARE(costOf(LineRulesFor(e.djlb).cost), e.cost);
        // The reference books the costing tests hold the store against say the same.
        QCOMPARE(test::RefSign(e.djlb), e.stock);
        QCOMPARE(test::RefOwnAmount(e.djlb), e.cost == OwnAmount);
    }
};

QTEST_GUILESS_MAIN(TestDocKinds)
#include "tst_dockinds.moc"
