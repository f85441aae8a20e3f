/*
 * Keeps one constant table of the document categories and answers questions about them from it:
 * row lookups, yes/no tests and conditions for SQL text. Single-category questions go through
 * KindOf, which falls back to a neutral row, so an unlisted code gets 0, false or an empty text
 * rather than an error. Lists go through KindCategories, which filters the table in its own order,
 * and the SQL builders join the result into IN lists. Some rules exist twice, as SQL and as a test
 * in memory, and the two forms must change together.
 */
#include "core/db/DocKinds.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

using R = KindRole;
using T = KindTotals;
using M = StockMove;
using C = StockCost;
using namespace DJLB;

// The bits add up to 2 + 4 + 8 = 14. The settling bit is not among them, so settles() is false for
// the four trade documents.
constexpr unsigned kTrade = Posts::Stock | Posts::SourceLines | Posts::TradeBooks;
constexpr unsigned kSettling = Posts::Settles;

// How the lines move stock: move, cost, carried, priced at cost, total follows cost, placed.
constexpr StockKind kNoStock{};
// The values are positional, in the order given above, so two kinds can differ in a single flag
// that is easy to miss: kOwnIn and kSetIn differ only in the last one, placed.
constexpr StockKind kOwnIn{M::In, C::OwnAmount, false, false, false, true};
constexpr StockKind kOutAtCost{M::Out, C::FromStock, false, false, false, true};
constexpr StockKind kInAtCost{M::In, C::FromStock, false, false, false, true};
// Out at cost, the lines priced at it and the total following it.
constexpr StockKind kOtherOut{M::Out, C::FromStock, false, true, true, true};
// Out of CKID into CKID2 at cost: the receiving row takes the cost over.
constexpr StockKind kTransfer{M::Across, C::FromStock, true, true, true, true};
// A revaluation is neither In nor Out, so the incoming tests below pass over it, yet placed is
// true and its category still appears in PostingCategoriesSql.
constexpr StockKind kRevalue{M::Revalue, C::None, false, false, false, true};
constexpr StockKind kLoss{M::Out, C::FromStock, false, true, false, true};
// An assembly moves nothing itself: its two sets of lines do, and it takes their place in the order.
constexpr StockKind kByLineSets{M::None, C::None, false, false, false, true};
// Same as kLoss but for placed. With false here, 1101 and 1102 stay out of PostingCategoriesSql,
// while 11 enters it through kByLineSets.
constexpr StockKind kSetOut{M::Out, C::FromStock, false, true, false, false};
constexpr StockKind kSetIn{M::In, C::OwnAmount, false, false, false, false};

// clang-format off
// category, role, prefix, window, caption, money rows, trade sign, source, stock, line sets, totals, postings,
// made by a count
constexpr DocKindRow kRows[] = {
    {PurchaseOrder,   R::Document,  "JD", "TfrmJDD",   "进货订单",   PurchaseMoney, 0,  0,               kNoStock,    {},                        T::NoPayment,   Posts::OrderDeposit,   false},
    {PurchaseReceipt, R::Document,  "JH", "TfrmJHD",   "进货单",     PurchaseMoney, 1,  PurchaseOrder,   kOwnIn,      {},                        T::WithPayment, kTrade,                false},
    {PurchaseReturn,  R::Document,  "JT", "TfrmJTD",   "进货退货单", PurchaseMoney, -1, PurchaseReceipt, kOutAtCost,  {},                        T::WithPayment, kTrade,                false},
    {SalesOrder,      R::Document,  "XD", "TfrmXDD",   "销售订单",   SalesMoney,    0,  0,               kNoStock,    {},                        T::NoPayment,   Posts::OrderDeposit,   false},
    {Sale,            R::Document,  "XS", "TfrmXSD",   "销售单",     SalesMoney,    1,  SalesOrder,      kOutAtCost,  {},                        T::WithPayment, kTrade,                false},
    {SalesReturn,     R::Document,  "XT", "TfrmXTD",   "销售退货单", SalesMoney,    -1, Sale,            kInAtCost,   {},                        T::WithPayment, kTrade,                false},
    {OtherIn,         R::Document,  "QR", "TfrmQTRKD", "其他入库单", 0,             0,  0,               kOwnIn,      {},                        T::NoPayment,   Posts::Stock,          false},
    {OtherOut,        R::Document,  "QC", "TfrmQTCKD", "其他出库单", 0,             0,  0,               kOtherOut,   {},                        T::NoPayment,   Posts::Stock,          false},
    {Transfer,        R::Document,  "DB", "TfrmDBD",   "调拨单",     0,             0,  0,               kTransfer,   {},                        T::NoPayment,   Posts::Stock,          false},
    {PriceAdjust,     R::Document,  "TJ", "TfrmTJD",   "调价单",     0,             0,  0,               kRevalue,    {},                        T::NoPayment,   Posts::Stock,          false},
    {Assembly,        R::Document,  "ZC", "TfrmZZCFD", "组装拆分单", 0,             0,  0,               kByLineSets, {AssemblyOut, AssemblyIn}, T::NoPayment,   Posts::Stock,          false},
    // Posts through the loss and surplus reports made from it.
    {StockCount,      R::Document,  "PD", "TfrmKCPD",  "库存盘点单", 0,             0,  0,               kNoStock,    {},                        T::None,        0,                     false},
    {Loss,            R::Document,  "BS", "TfrmBSD",   "报损单",     0,             0,  0,               kLoss,       {},                        T::Zero,        Posts::Stock,          true},
    {Surplus,         R::Document,  "BY", "TfrmBYD",   "报溢单",     0,             0,  0,               kOwnIn,      {},                        T::Zero,        Posts::Stock,          true},
    {Payment,         R::Document,  "FK", "TfrmFKD",   "付款单",     PurchaseMoney, 0,  0,               kNoStock,    {},                        T::MoneyRows,   kSettling,             false},
    {Receipt,         R::Document,  "SK", "TfrmSKD",   "收款单",     SalesMoney,    0,  0,               kNoStock,    {},                        T::MoneyRows,   kSettling,             false},
    {OtherIncome,     R::Document,  "QS", "TfrmQTSRD", "其他收入单", SalesMoney,    0,  0,               kNoStock,    {},                        T::LineAmounts, Posts::PartnerBalance, false},
    {GeneralExpense,  R::Document,  "YF", "TfrmYBFYD", "一般费用单", PurchaseMoney, 0,  0,               kNoStock,    {},                        T::LineAmounts, Posts::PartnerBalance, false},
    {OpeningStock,    R::Document,  "QK", "TfrmQCKCD", "期初库存",   0,             0,  0,               kOwnIn,      {},                        T::NoPayment,   Posts::Stock,          false},
    {OpeningBalance,  R::Opening,   "",   "",          "",           0,             0,  0,               kNoStock,    {},                        T::None,        0,                     false},
    {OpeningAdvance,  R::Opening,   "",   "",          "",           0,             0,  0,               kNoStock,    {},                        T::None,        0,                     false},
    // An assembly's lines: their document has the place in the order.
    {AssemblyOut,     R::LineSet,   "",   "",          "组装拆分单", 0,             0,  0,               kSetOut,     {},                        T::None,        0,                     false},
    {AssemblyIn,      R::LineSet,   "",   "",          "组装拆分单", 0,             0,  0,               kSetIn,      {},                        T::None,        0,                     false},
    {PurchaseMoney,   R::MoneyRows, "",   "",          "",           0,             0,  0,               kNoStock,    {},                        T::None,        0,                     false},
    {SalesMoney,      R::MoneyRows, "",   "",          "",           0,             0,  0,               kNoStock,    {},                        T::None,        0,                     false},
};
// clang-format on

QString listed(const std::function<bool(const DocKindRow &)> &test)
{
    // A test that no row meets gives an empty text, and the callers would build "IN ()" from it,
    // which PostgreSQL rejects. Each test passed for a condition has to match at least one row.
    QStringList out;
    for (const int djlb : KindCategories(test))
        out << QString::number(djlb);
    return out.join(u',');
}

// Tests one bit of the mask, so a row may carry other postings beside it. In the present table it
// picks 15 and 16.
bool settles(const DocKindRow &k) { return (k.postings & Posts::Settles) != 0; }

// The lines that bring goods into their own warehouse CKID.
bool comesIntoOwn(const DocKindRow &k) { return k.stock.move == M::In; }

}  // namespace

// The first slot alone decides whether a kind has line sets, so a kind with just one must put it
// there and leave the second 0. A sale gives {5}, an assembly {1101, 1102}.
QList<int> DocKindRow::lineCategories() const
{
    if (lineSets[0] == 0)
        return {djlb};
    QList<int> out;
    for (const int c : lineSets)
        if (c != 0)
            out << c;
    return out;
}

// The span views the static table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const DocKindRow> DocKindRows() { return kRows; }

// Returns the first row with the code, so a second row with the same code would never be found
// here, though KindCategories would still list it.
const DocKindRow &KindOf(int djlb)
{
    for (const DocKindRow &k : kRows)
        if (k.djlb == djlb)
            return k;
    // Static because it is returned by reference; a plain local would leave the caller with a
    // dangling one. Its values are the defaults of DocKindRow, with role Unknown.
    static const DocKindRow unknown;
    return unknown;
}

// Known means any row of the table, not only documents: 20 and 1501 are known, 0 is not.
bool IsKnownCategory(int djlb) { return KindOf(djlb).role != KindRole::Unknown; }

QList<int> KindCategories(const std::function<bool(const DocKindRow &)> &test)
{
    QList<int> out;
    for (const DocKindRow &k : kRows)
        if (test(k))
            out << k.djlb;
    return out;
}

QString KindCategoriesSql(const std::function<bool(const DocKindRow &)> &test) { return listed(test); }

// The column is put in first and the numbers by later arg() calls, so its text must not contain a
// place marker such as %1.
QString NumberedHeadersSql(const QString &column)
{
    // A range: the numbered documents are the categories from the first to the last of them
    // (the table's test holds it so).
    static const QList<int> numbered = KindCategories([](const DocKindRow &k) { return k.role == R::Document; });
    // The iterators point into the static list, so they outlive the call. Both are dereferenced
    // unchecked, which relies on the table having at least one Document row.
    const auto [low, high] = std::minmax_element(numbered.cbegin(), numbered.cend());
    return u"%1 BETWEEN %2 AND %3"_s.arg(column).arg(*low).arg(*high);
}

// Only the list is cached, since it depends on the constant table alone; the column changes from
// call to call and is filled in each time.
QString CountReportsSql(const QString &column)
{
    static const QString list = listed([](const DocKindRow &k) { return k.madeByCount; });
    return u"%1 IN (%2)"_s.arg(column, list);
}

// Uses the same test as NotSettlingDocsSql, which keeps the two conditions opposites. Here "DJLB"
// gives "DJLB IN (15,16)". A NULL category meets neither of them.
QString SettlingDocsSql(const QString &column)
{
    static const QString list = listed(settles);
    return u"%1 IN (%2)"_s.arg(column, list);
}

QString NotSettlingDocsSql(const QString &column)
{
    static const QString list = listed(settles);
    return u"%1 NOT IN (%2)"_s.arg(column, list);
}

// Gives "DJLB NOT IN (20,21)", so line sets and money rows pass as well as documents.
QString NotOpeningSql(const QString &column)
{
    static const QString list = listed([](const DocKindRow &k) { return k.role == R::Opening; });
    return u"%1 NOT IN (%2)"_s.arg(column, list);
}

// For "DJLB" the result is "CASE WHEN DJLB IN (1,2,3,15,18) THEN 1501 WHEN DJLB IN (4,5,6,16,17)
// THEN 1601 END". There is no ELSE, so other categories give NULL, where MoneyCategory gives 0.
QString MoneyCategorySql(const QString &column)
{
    QString out = u"CASE"_s;
    for (const int money : {PurchaseMoney, SalesMoney})
        out += u" WHEN %1 IN (%2) THEN %3"_s.arg(column, listed([money](const DocKindRow &k) { return k.money == money; }))
                   .arg(money);
    return out + u" END"_s;
}

QString DocPrefix(int djlb) { return QString::fromLatin1(KindOf(djlb).prefix); }

int MoneyCategory(int djlb) { return KindOf(djlb).money; }

bool IsTradeDoc(int djlb) { return KindOf(djlb).tradeSign != 0; }

int TradeSign(int djlb) { return KindOf(djlb).tradeSign; }

int SourceCategory(int djlb) { return KindOf(djlb).sourceOf; }

// Finds orders by who draws on them: 4 is one because the sale row has sign +1 and source 4. The
// result is true for 1 and 4.
bool IsOrder(int djlb)
{
    // 0 means "no source" in the table, so it must not be matched against sourceOf. A trade
    // document is ruled out even if another kind takes its lines from it, as a purchase return
    // does from 2.
    if (djlb == 0 || IsTradeDoc(djlb))
        return false;
    return std::ranges::any_of(kRows, [djlb](const DocKindRow &k) { return k.tradeSign > 0 && k.sourceOf == djlb; });
}

// Captions hold Chinese text and are decoded as UTF-8; the Latin-1 decoding that serves the ASCII
// prefixes would garble them.
QString KindCaption(int djlb) { return QString::fromUtf8(KindOf(djlb).caption); }

// Needs the category of the line, not of its document: an assembly's movement is in rows 1101 and
// 1102, while row 11 has move None.
int StockSign(int lineDjlb) { return KindOf(lineDjlb).stock.sign(); }

bool TakesPostingPlace(int djlb) { return KindOf(djlb).stock.placed; }

// Reads the same flag as TakesPostingPlace, so both agree on every category. The list is
// "2,3,5,6,7,8,9,10,11,13,14,19".
QString PostingCategoriesSql()
{
    static const QString list = listed([](const DocKindRow &k) { return k.stock.placed; });
    return list;
}

// With alias L and "?" this gives "((L.DJLB IN (2,6,7,14,19,1102) AND L.CKID=?) OR (L.DJLB IN (9)
// AND L.CKID2=?))". The outer parentheses let a caller join it with AND without the OR splitting
// the condition.
QString IncomingIntoSql(const QString &line, const QString &warehouse)
{
    static const QString into = listed(comesIntoOwn);
    static const QString across = listed([](const DocKindRow &k) { return k.stock.move == M::Across; });
    return u"((%1.DJLB IN (%3) AND %1.CKID=%2) OR (%1.DJLB IN (%4) AND %1.CKID2=%2))"_s.arg(line, warehouse, into, across);
}

QString IncomingAnySql(const QString &line)
{
    static const QString any = listed([](const DocKindRow &k) { return k.stock.move == M::In || k.stock.move == M::Across; });
    return u"%1.DJLB IN (%2)"_s.arg(line, any);
}

bool IncomingAny(int djlb)
{
    const StockMove m = KindOf(djlb).stock.move;
    return m == M::In || m == M::Across;
}

// A transfer is judged by ckid2 alone: from warehouse 3 to 5 it comes into 5 and not into 3. For
// other kinds ckid2 is ignored. The quantity is not tested here, nor in IncomingIntoSql.
bool IncomingInto(int djlb, qint64 ckid, qint64 ckid2, qint64 warehouse)
{
    const StockMove m = KindOf(djlb).stock.move;
    return m == M::Across ? ckid2 == warehouse : m == M::In && ckid == warehouse;
}

}  // namespace kalmor
