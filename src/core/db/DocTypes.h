#pragma once
// A document as plain values: one DJ header, its DJL lines and its money rows (DJ rows of
// category 1501 or 1601 under the same ZDBH). Windows fill these from their grids and hand
// them to the DocumentStore; the posting and check routines read the stored rows by ID/ZDBH.
#include "core/db/DocKinds.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;
class QSqlRecord;

namespace kalmor {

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
