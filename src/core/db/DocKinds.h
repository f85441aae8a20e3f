#pragma once
// Every document category (DJ.DJLB, DJL.DJLB) in one table (DocKinds.cpp): what its rows are,
// its number prefix, the window that opens it, its name in ledgers and statements, the category of
// its money rows, its trade sign, the category its lines are taken from, how its lines move stock
// (StockKinds.h) and what places it in the order of posting, how its header totals are made, and
// which postings auditing it runs. Everything the program knows of a category by its number is
// read from the table, and so is every list of categories inside SQL text: adding a kind is adding
// its row (and its window, line rules and checks).
#include "core/db/StockKinds.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <span>

namespace kalmor {

// Document categories (DJ.DJLB / DJL.DJLB).
namespace DJLB {
constexpr int PurchaseOrder = 1, PurchaseReceipt = 2, PurchaseReturn = 3;
constexpr int SalesOrder = 4, Sale = 5, SalesReturn = 6;
constexpr int OtherIn = 7, OtherOut = 8, Transfer = 9, PriceAdjust = 10, Assembly = 11;
constexpr int StockCount = 12, Loss = 13, Surplus = 14;
constexpr int Payment = 15, Receipt = 16, OtherIncome = 17, GeneralExpense = 18, OpeningStock = 19;
constexpr int OpeningBalance = 20, OpeningAdvance = 21;
constexpr int AssemblyOut = 1101, AssemblyIn = 1102;
constexpr int PurchaseMoney = 1501, SalesMoney = 1601;
}  // namespace DJLB

// What the rows of a category are.
enum class KindRole {
    Unknown,    // no category of the table
    Document,   // a document of its own: a numbered header, opened in its window
    LineSet,    // one set of the lines of a document of another category (an assembly's)
    MoneyRows,  // what was paid or received with a document: DJ rows under its link key
    Opening     // a partner's opening balance, one row per partner
};

// How saving a document makes its header's totals from its lines and money rows.
enum class KindTotals {
    None,         // it keeps none (a stock count)
    Zero,         // it has none of its own (loss and surplus reports)
    NoPayment,    // the lines' sums, nothing paid with it (Settlement.h: SetTotalsNoPayment)
    WithPayment,  // the lines' sums less what was paid with it (SetTotalsWithPayment)
    MoneyRows,    // what was paid or received, and what it leaves unallocated (SumLinesToHeaderJE)
    LineAmounts   // the lines' amounts (SumLineAmountsToHeaderJE)
};

// What auditing a document posts, run in this order (un-auditing reverses the same).
namespace Posts {
enum : unsigned {
    OrderDeposit = 1,     // the deposit paid with an order, to the partner's advance
    Stock = 2,            // its lines to the stock rows, in the order of posting
    SourceLines = 4,      // the delivered (trade sign +1) or returned (-1) quantity of its source lines
    TradeBooks = 8,       // its settlement tracking and the partner's balance, from its sums
    Settles = 16,         // the documents it settles, their tracking and the partner's balance
    PartnerBalance = 32,  // the partner's balance alone
};
}  // namespace Posts

struct DocKindRow {
    int djlb = 0;
    KindRole role = KindRole::Unknown;
    const char *prefix = "";  // of its numbers ("JH"): a Document's only
    const char *window = "";  // the class of the window that opens it ("TfrmJHD"): a Document's only
    const char *caption = ""; // its name in ledgers and statements ("进货单"); a line set's, its document's
    int money = 0;            // the category of its money rows (DJLB::PurchaseMoney ...), 0 none
    // +1 for a purchase receipt and a sale, -1 for their returns: the documents with settlement
    // tracking and the sign their amounts carry there; 0 for the rest.
    int tradeSign = 0;
    // The category whose audited lines its lines are taken from (选单, 生单): a receipt's are an
    // order's, a return's the receipt's or sale's; 0 none.
    int sourceOf = 0;
    StockKind stock;
    // The line categories its lines have when they are not its own (an assembly: 1101, 1102).
    std::array<int, 2> lineSets{};
    KindTotals totals = KindTotals::None;
    unsigned postings = 0;     // Posts::...
    bool madeByCount = false;  // made from a stock count, one of each per count (loss, surplus)

    // The categories its lines carry: its line sets, or its own.
    QList<int> lineCategories() const;
};

// The table, in category order.
std::span<const DocKindRow> DocKindRows();
// The row of a category; a row of role Unknown that moves and posts nothing when the table has none.
const DocKindRow &KindOf(int djlb);
bool IsKnownCategory(int djlb);

// The categories whose rows meet `test`, in table order, and as a list for IN (...): "2,6,7".
QList<int> KindCategories(const std::function<bool(const DocKindRow &)> &test);
QString KindCategoriesSql(const std::function<bool(const DocKindRow &)> &test);

// Conditions on a category column ("DJLB", "H.DJLB") made from the table. Where a partial
// index's condition is one of these, its statement and the queries that are to use it take the
// same text from here: SQLite uses such an index only for a query that repeats its condition.
// The documents with numbers of their own, where the numbers' unique indexes are:
// "DJLB BETWEEN 1 AND 19".
QString NumberedHeadersSql(const QString &column);
// The reports made from a stock count: "DJLB IN (13,14)".
QString CountReportsSql(const QString &column);
// The documents whose lines settle other documents (payments and receipts).
QString SettlingDocsSql(const QString &column);
QString NotSettlingDocsSql(const QString &column);
// Any rows but partners' opening balances.
QString NotOpeningSql(const QString &column);
// The money-row category of a document's category (MoneyCategory) as an expression.
QString MoneyCategorySql(const QString &column);

// Views of the table.
// Number prefix of a document category ("JH" for 2 ...); empty for any other code.
QString DocPrefix(int djlb);
// Money-row category of a document: 1501 for 1, 2, 3, 15, 18; 1601 for 4, 5, 6, 16, 17; 0 otherwise.
int MoneyCategory(int djlb);
// Purchase receipt, purchase return, sale, sales return: the documents with settlement tracking.
bool IsTradeDoc(int djlb);
// +1 for a purchase receipt and a sale, -1 for their returns, 0 otherwise.
int TradeSign(int djlb);
// The category a document's lines are taken from (a sale's: the sales order), 0 none.
int SourceCategory(int djlb);
// An order: the source of a document of trade sign +1, never itself a trade document.
bool IsOrder(int djlb);
// The name of a category in ledgers and statements ("进货单"), empty for none.
QString KindCaption(int djlb);
// +1 when a line of this own category adds to its warehouse, -1 when it takes out, 0 otherwise
// (transfers, 9, take out of CKID and add to CKID2; StockSign gives -1 for them).
int StockSign(int lineDjlb);

// The categories that post to stock or revalue it (2, 3, 5 to 11, 13, 14, 19): an audited
// document of them has a place in the order of posting (DJ.SHXH, on its lines DJL.SHXH), which
// the books follow. In SQL, as a list for IN (...).
bool TakesPostingPlace(int djlb);
QString PostingCategoriesSql();
// In SQL, a line (table alias `line`) of a kind that brings goods into its warehouse: a receipt,
// sales return, other stock-in, stock count gain or goods made by assembly into CKID, a transfer
// into CKID2; into the warehouse `warehouse` (a column or "?", its parameter twice), or into any.
// A line that brought goods in also has a quantity above 0.
QString IncomingIntoSql(const QString &line, const QString &warehouse);
QString IncomingAnySql(const QString &line);
// The same two tests on a line read already: they must agree with the statements above.
bool IncomingInto(int djlb, qint64 ckid, qint64 ckid2, qint64 warehouse);
bool IncomingAny(int djlb);

}  // namespace kalmor
