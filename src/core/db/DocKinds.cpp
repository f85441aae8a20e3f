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

constexpr unsigned kTrade = Posts::Stock | Posts::SourceLines | Posts::TradeBooks;
constexpr unsigned kSettling = Posts::Settles;

// How the lines move stock: move, cost, carried, priced at cost, total follows cost, placed.
constexpr StockKind kNoStock{};
constexpr StockKind kOwnIn{M::In, C::OwnAmount, false, false, false, true};
constexpr StockKind kOutAtCost{M::Out, C::FromStock, false, false, false, true};
constexpr StockKind kInAtCost{M::In, C::FromStock, false, false, false, true};

// clang-format off
// category, role, prefix, window, money rows, trade sign, stock, line sets, totals, postings, made by a count
constexpr DocKindRow kRows[] = {
    {PurchaseOrder,   R::Document, "JD", "TfrmJDD",   PurchaseMoney, 0,  kNoStock, {}, T::NoPayment, Posts::OrderDeposit, false},
    {PurchaseReceipt, R::Document, "JH", "TfrmJHD",   PurchaseMoney, 1,  kOwnIn, {}, T::WithPayment, kTrade, false},
    {PurchaseReturn,  R::Document, "JT", "TfrmJTD",   PurchaseMoney, -1, kOutAtCost, {}, T::WithPayment, kTrade, false},
    {SalesOrder,      R::Document, "XD", "TfrmXDD",   SalesMoney,    0,  kNoStock, {}, T::NoPayment, Posts::OrderDeposit, false},
    {Sale,            R::Document, "XS", "TfrmXSD",   SalesMoney,    1,  kOutAtCost, {}, T::WithPayment, kTrade, false},
    {SalesReturn,     R::Document, "XT", "TfrmXTD",   SalesMoney,    -1, kInAtCost, {}, T::WithPayment, kTrade, false},
    {OtherIn,         R::Document, "QR", "TfrmQTRKD", 0, 0, kOwnIn, {}, T::NoPayment, Posts::Stock, false},
    {OtherOut,        R::Document, "QC", "TfrmQTCKD", 0, 0, {M::Out, C::FromStock, false, true, true, true}, {}, T::NoPayment, Posts::Stock, false},
    {Transfer,        R::Document, "DB", "TfrmDBD",   0, 0, {M::Across, C::FromStock, true, true, true, true}, {}, T::NoPayment, Posts::Stock, false},
    {PriceAdjust,     R::Document, "TJ", "TfrmTJD",   0, 0, {M::Revalue, C::None, false, false, false, true}, {}, T::NoPayment, Posts::Stock, false},
    // Moves nothing itself: its two sets of lines do.
    {Assembly,        R::Document, "ZC", "TfrmZZCFD", 0, 0, {M::None, C::None, false, false, false, true}, {AssemblyOut, AssemblyIn}, T::NoPayment, Posts::Stock, false},
    // Posts through the loss and surplus reports made from it.
    {StockCount,      R::Document, "PD", "TfrmKCPD",  0, 0, kNoStock, {}, T::None, 0, false},
    {Loss,            R::Document, "BS", "TfrmBSD",   0, 0, {M::Out, C::FromStock, false, true, false, true}, {}, T::Zero, Posts::Stock, true},
    {Surplus,         R::Document, "BY", "TfrmBYD",   0, 0, kOwnIn, {}, T::Zero, Posts::Stock, true},
    {Payment,         R::Document, "FK", "TfrmFKD",   PurchaseMoney, 0, kNoStock, {}, T::MoneyRows, kSettling, false},
    {Receipt,         R::Document, "SK", "TfrmSKD",   SalesMoney,    0, kNoStock, {}, T::MoneyRows, kSettling, false},
    {OtherIncome,     R::Document, "QS", "TfrmQTSRD", SalesMoney,    0, kNoStock, {}, T::LineAmounts, Posts::PartnerBalance, false},
    {GeneralExpense,  R::Document, "YF", "TfrmYBFYD", PurchaseMoney, 0, kNoStock, {}, T::LineAmounts, Posts::PartnerBalance, false},
    {OpeningStock,    R::Document, "QK", "TfrmQCKCD", 0, 0, kOwnIn, {}, T::NoPayment, Posts::Stock, false},
    {OpeningBalance,  R::Opening,  "", "", 0, 0, kNoStock, {}, T::None, 0, false},
    {OpeningAdvance,  R::Opening,  "", "", 0, 0, kNoStock, {}, T::None, 0, false},
    // An assembly's lines: their document has the place in the order.
    {AssemblyOut,     R::LineSet,  "", "", 0, 0, {M::Out, C::FromStock, false, true, false, false}, {}, T::None, 0, false},
    {AssemblyIn,      R::LineSet,  "", "", 0, 0, {M::In, C::OwnAmount, false, false, false, false}, {}, T::None, 0, false},
    {PurchaseMoney,   R::MoneyRows, "", "", 0, 0, kNoStock, {}, T::None, 0, false},
    {SalesMoney,      R::MoneyRows, "", "", 0, 0, kNoStock, {}, T::None, 0, false},
};
// clang-format on

QString listed(const std::function<bool(const DocKindRow &)> &test)
{
    QStringList out;
    for (const int djlb : KindCategories(test))
        out << QString::number(djlb);
    return out.join(u',');
}

bool settles(const DocKindRow &k) { return (k.postings & Posts::Settles) != 0; }

// The lines that bring goods into their own warehouse CKID.
bool comesIntoOwn(const DocKindRow &k) { return k.stock.move == M::In; }

}  // namespace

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

std::span<const DocKindRow> DocKindRows() { return kRows; }

const DocKindRow &KindOf(int djlb)
{
    for (const DocKindRow &k : kRows)
        if (k.djlb == djlb)
            return k;
    static const DocKindRow unknown;
    return unknown;
}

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

QString NumberedHeadersSql(const QString &column)
{
    // A range: the numbered documents are the categories from the first to the last of them
    // (the table's test holds it so).
    static const QList<int> numbered = KindCategories([](const DocKindRow &k) { return k.role == R::Document; });
    const auto [low, high] = std::minmax_element(numbered.cbegin(), numbered.cend());
    return u"%1 BETWEEN %2 AND %3"_s.arg(column).arg(*low).arg(*high);
}

QString CountReportsSql(const QString &column)
{
    static const QString list = listed([](const DocKindRow &k) { return k.madeByCount; });
    return u"%1 IN (%2)"_s.arg(column, list);
}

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

QString NotOpeningSql(const QString &column)
{
    static const QString list = listed([](const DocKindRow &k) { return k.role == R::Opening; });
    return u"%1 NOT IN (%2)"_s.arg(column, list);
}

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

int StockSign(int lineDjlb) { return KindOf(lineDjlb).stock.sign(); }

bool TakesPostingPlace(int djlb) { return KindOf(djlb).stock.placed; }

QString PostingCategoriesSql()
{
    static const QString list = listed([](const DocKindRow &k) { return k.stock.placed; });
    return list;
}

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

bool IncomingInto(int djlb, qint64 ckid, qint64 ckid2, qint64 warehouse)
{
    const StockMove m = KindOf(djlb).stock.move;
    return m == M::Across ? ckid2 == warehouse : m == M::In && ckid == warehouse;
}

}  // namespace kalmor
