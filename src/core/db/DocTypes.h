#pragma once
// A document as plain values: one DJ header, its DJL lines and its money rows (DJ rows of
// category 1501 or 1601 under the same ZDBH). Windows fill these from their grids and hand
// them to the DocumentStore; the posting and check routines read the stored rows by ID/ZDBH.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;
class QSqlRecord;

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

// Number prefix of a document category 1-19 ("JH" for 2 ...); empty for any other code.
QString DocPrefix(int djlb);
// Money-row category of a document: 1501 for 1, 2, 3, 15, 18; 1601 for 4, 5, 6, 16, 17; 0 otherwise.
int MoneyCategory(int djlb);
// Purchase receipt, purchase return, sale, sales return: the documents with settlement tracking.
bool IsTradeDoc(int djlb);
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

// Quantities and amounts in messages: the shortest decimal text ("3", "0.25", "-50").
QString NumText(double v);

// What a check or the store refuses with, for the window to show: either one message (a plain
// box) or the error-list lines ("第n行…", shown together in the error list window).
struct Refusal {
    QStringList messages;
    bool asList = false;
    int row = -1;    // 0-based line in the document's order, when one line is to blame
    QString field;   // the column whose editor the window should open (ValidateDocLines)
    bool moneyRow = false;  // row counts the money rows rather than the lines
    bool failed = false;  // a statement failed; its message was shown, nothing more to say
    int lineSet = 0;  // the line category of the grid meant where a kind has two (1101, 1102)

    bool refused() const { return failed || !messages.isEmpty(); }
    static Refusal failure();
    static Refusal message(const QString &text, int row = -1, const QString &field = QString());
    static Refusal list(const QStringList &lines);
};

struct DocHeader {
    qint64 ID = 0;  // 0: not stored yet
    QString GUID, DJBH, ZDBH;
    QDate DJRQ;
    int DJLB = 0;
    qint64 DWID = 0, CKID = 0, CKID2 = 0, BMID = 0, JBRID = 0, SHID = 0, KMID = 0;
    QString BZ;
    double JE = 0, YJSJE = 0, WJSJE = 0, BCJSJE = 0;
    qint64 ZDRID = 0;
    QDateTime ZDSJ;
    QDate JHRQ, JZRQ;
    qint64 YDID = 0;
    int SKLB = 0;
    bool SH = false;
    QString DJLX, YY;
    double YYJE = 0;
    // Set by the store, never by a window: the document's place in the order of posting while it
    // is audited (0 otherwise; see TakesPostingPlace), and its version, which every save, audit
    // and un-audit moves on, so that a window can tell whether the document changed since it
    // loaded it.
    qint64 SHXH = 0, BBH = 0;

    friend bool operator==(const DocHeader &, const DocHeader &) = default;
};

// A line. SL and JE keep "empty" apart from 0: the save check refuses an empty quantity or
// amount while a stored 0 passes. ZK keeps it too: a discount the arithmetic left empty is
// stored empty and counts as 0, not as "no discount". Ids use 0 for "none", as the tables do.
// SL, ZK, THSL and CBJE are stored with 2 decimals, the prices and amounts with 4.
struct DocLine {
    qint64 ID = 0;  // 0: not stored yet
    QString GUID, ZDBH;
    int DJLB = 0;
    qint64 HPID = 0, CKID = 0, CKID2 = 0, DWID = 0;
    std::optional<double> SL;
    double DJ = 0;
    std::optional<double> JE;
    std::optional<double> ZK = 1.0;
    double ZHDJ = 0, ZHJE = 0, SHL = 0, HSDJ = 0, SHE = 0, JSHJ = 0;
    double CBJE = 0, FSL = 0, ZMSL = 0, FZMSL = 0, SHSL = 0, THSL = 0;
    qint64 YDID = 0, KMID = 0;
    double YJSJE = 0, WJSJE = 0, BCJSJE = 0, YE = 0;
    int SKLB = 0;
    QDate JHRQ, JZRQ;
    QString BZ;

    friend bool operator==(const DocLine &, const DocLine &) = default;

    double sl() const { return SL.value_or(0); }
    double je() const { return JE.value_or(0); }
    double zk() const { return ZK.value_or(0); }
};

// A money row: an amount paid or received with the document, on account KMID.
struct MoneyRow {
    qint64 ID = 0;
    QString GUID;
    qint64 KMID = 0;
    double JE = 0;
    QString BZ;

    friend bool operator==(const MoneyRow &, const MoneyRow &) = default;
};

struct Document {
    DocHeader header;
    QList<DocLine> lines;       // assembly documents hold their 1101 and 1102 lines together
    QList<MoneyRow> moneyRows;  // only for categories with a money category

    // The same values throughout (a window asks to save only what the operator changed).
    friend bool operator==(const Document &, const Document &) = default;
};

// Reading rows: each function takes a query positioned on a row of "SELECT * FROM DJ/DJL" (a
// header also the record read from one).
DocHeader ReadHeaderRow(const QSqlQuery &q);
DocHeader ReadHeaderRow(const QSqlRecord &r);
DocLine ReadLineRow(const QSqlQuery &q);
MoneyRow ReadMoneyRow(const QSqlQuery &q);

// The stored header of a document by ID; nullopt when there is none or the read failed (ok
// tells which).
std::optional<DocHeader> LoadHeader(qint64 id, bool *ok = nullptr);

}  // namespace kalmor
