/*
 * Works out the settlement totals of a document in memory and posts settlements to the database. A
 * trade document gets a tracking row in DJL that mirrors its amounts; payments and receipts then
 * move the settled documents' headers, their tracking rows and the partner's balance. These
 * postings read the settlement lines from DJL by ZDBH, so the lines must be stored before applying
 * and still be there unchanged when reversing. Amounts on lines that mirror a return are negative
 * while the return's own header holds them positive, and settleSign converts between the two.
 */
#include "core/books/Settlement.h"

#include "core/books/DocNumbers.h"
#include "core/db/Money.h"
#include "core/books/PartnerLedger.h"
#include "core/db/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

double sumJSHJ(const Document &doc)
{
    double t = 0;
    for (const DocLine &l : doc.lines)
        t += Round4(l.JSHJ);
    return Round4(t);
}

// +1 for receipts and sales, -1 for returns, 0 for anything else: the sign settlement amounts
// carry on the lines that mirror a document.
double settleSign(int djlb)
{
    return (djlb == 2 || djlb == 5) ? 1 : (djlb == 3 || djlb == 6) ? -1 : 0;
}

// Picks the tracking row among the DJL rows sharing a YDID. The INSERTs in PostSettlementTrack
// leave ZDBH out, and that is what this test relies on.
const QString kTrackRow = u"(ZDBH IS NULL OR ZDBH='')"_s;

}  // namespace

double DocPaidTotal(const Document &doc)
{
    double p = 0;
    for (const MoneyRow &m : doc.moneyRows)
        p += Round4(m.JE);
    return Round4(p);
}

double DocSettledTotal(const Document &doc)
{
    double s = 0;
    for (const DocLine &l : doc.lines)
        s += Round4(l.BCJSJE);
    return Round4(s);
}

void SetTotalsWithPayment(Document &doc)
{
    const double T = sumJSHJ(doc), P = DocPaidTotal(doc);
    DocHeader &h = doc.header;
    h.JE = T;
    // With a total of 100 and 30 paid, YJSJE and BCJSJE become 30 and WJSJE 70. With 120 paid they
    // become 100, 100 and 0: what was paid beyond the total does not show in these fields.
    if (T >= P) {
        h.YJSJE = P;
        h.WJSJE = Round4(T - P);
        h.BCJSJE = P;
    } else {
        h.YJSJE = T;
        h.WJSJE = 0;
        h.BCJSJE = T;
    }
}

void SetTotalsNoPayment(Document &doc)
{
    // An assembly is worth what it brings in: its lines going out are not part of its total.
    double T = 0;
    for (const DocLine &l : doc.lines)
        if (l.DJLB != DJLB::AssemblyOut)
            T += Round4(l.JSHJ);
    T = Round4(T);
    doc.header.JE = doc.header.YJSJE = doc.header.WJSJE = T;
    doc.header.BCJSJE = 0;
}

void SumLinesToHeaderJE(Document &doc)
{
    // Settling 100 with 80 in money under "应收" gives YYJE 20, the part not covered; settling 100
    // with 120 under "预收" gives 20 as well, the part left over. Any other YY keeps the YYJE
    // already in the header.
    const double P = DocPaidTotal(doc), S = DocSettledTotal(doc);
    DocHeader &h = doc.header;
    h.JE = P;
    if (h.YY == u"应付"_s || h.YY == u"应收"_s)
        h.YYJE = Round4(S - P);
    else if (h.YY == u"预付"_s || h.YY == u"预收"_s)
        h.YYJE = Round4(P - S);
}

void SumLineAmountsToHeaderJE(Document &doc)
{
    double t = 0;
    for (const DocLine &l : doc.lines)
        t += Round4(l.je());
    doc.header.JE = Round4(t);
}

bool PostSettlementTrack(const DocHeader &h, int direction, const DocAmounts &m, bool fresh)
{
    if (!IsTradeDoc(h.DJLB))
        return true;
    const qint64 docId = h.ID;
    const double n = settleSign(h.DJLB) * (direction == 1 ? 1 : -1);
    // S0 is the payment capped at the total. A sale of 100 with 30 paid moves JE and WJSJE by 100,
    // BCJSJE by 30 and YE by 70; a return moves them by the negatives, and a reversal turns the
    // signs once more.
    const double L = Round4(m.lines), S0 = m.paid <= L ? Round4(m.paid) : L;
    const Params values{n * L, n * L, n * S0, Round4(n * (L - S0)), docId};
    // `fresh` skips the search for an existing row, so it may be passed only when the document has
    // no tracking row yet; otherwise a second one appears and later updates change both.
    if (fresh && direction == 1)
        return ExecSQLText(u"INSERT INTO DJL (JE,YJSJE,WJSJE,BCJSJE,YE,YDID) VALUES (?,0,?,?,?,?)"_s, values);
    const int changed = ExecSQLCount(u"UPDATE DJL SET JE=ROUND(COALESCE(JE,0)+?,4), YJSJE=0, WJSJE=ROUND(COALESCE(WJSJE,0)+?,4), "
                                     "BCJSJE=ROUND(COALESCE(BCJSJE,0)+?,4), YE=ROUND(COALESCE(YE,0)+?,4) WHERE YDID=? AND "_s
                                         + kTrackRow,
                                     values);
    if (changed < 0)
        return false;
    // No row found while reversing leaves nothing to take back. While applying it means the row
    // has yet to be created, which the INSERT below does.
    if (changed > 0 || direction != 1)
        return true;
    return ExecSQLText(u"INSERT INTO DJL (JE,YJSJE,WJSJE,BCJSJE,YE,YDID) VALUES (?,0,?,?,?,?)"_s, values);
}

bool PostSettlementToDocs(const DocHeader &h, int direction)
{
    if (h.DJLB != DJLB::Payment && h.DJLB != DJLB::Receipt)
        return true;
    bool ok = false;
    // In the order of the settled documents' keys, as every posting writes several rows. Read
    // whole before the first write, so no plan can hand a row back after it was rewritten.
    const QList<QSqlRecord> rows = SqlRecords(
        u"SELECT L.YDID, L.BCJSJE, D.DJLB FROM DJL L LEFT JOIN DJ D ON D.ID=L.YDID WHERE L.ZDBH=? ORDER BY L.YDID, L.ID"_s,
        {h.ZDBH}, &ok);
    if (!ok)
        return false;
    const double dir = direction == 1 ? 1 : -1;
    for (const QSqlRecord &q : rows) {
        const qint64 ydid = q.value(0).toLongLong();
        // A line settling a return holds a negative amount, say -40; times the sign -1 it becomes
        // 40, which raises the return's YJSJE and lowers its WJSJE. A settled document that no
        // longer exists has no DJLB from the LEFT JOIN, so its sign and x are 0 and the line is
        // skipped.
        const double x = Round4(settleSign(q.value(2).toInt()) * Num(q.value(1))) * dir;
        if (ydid == 0 || x == 0)
            continue;
        if (!ExecSQLText(u"UPDATE DJ SET YJSJE=ROUND(COALESCE(YJSJE,0)+?,4), WJSJE=ROUND(COALESCE(WJSJE,0)-?,4) WHERE ID=?"_s,
                         {x, x, ydid}))
            return false;
    }
    return true;
}

bool PostSettlementToTracks(const DocHeader &h, int direction)
{
    if (h.DJLB != DJLB::Payment && h.DJLB != DJLB::Receipt)
        return true;
    bool ok = false;
    // Read whole first: the loop rewrites lines of the same table.
    const QList<QSqlRecord> rows = SqlRecords(u"SELECT ID, YDID, BCJSJE FROM DJL WHERE ZDBH=? ORDER BY YDID, ID"_s, {h.ZDBH}, &ok);
    if (!ok)
        return false;
    const double dir = direction == 1 ? 1 : -1;
    for (const QSqlRecord &q : rows) {
        const qint64 id = q.value(0).toLongLong(), ydid = q.value(1).toLongLong();
        // No settleSign here: tracking rows and settlement lines both carry the signed amount
        // already.
        const double b = Round4(Num(q.value(2))) * dir;
        if (ydid == 0 || b == 0)
            continue;
        // Besides the tracking row, other settlement lines (15, 16) on the same document are
        // moved, so their settled and open amounts follow too. ID<>? spares the line being posted,
        // which would otherwise match its own YDID. The DJLB test keeps out lines of other
        // categories, whose YDID may be a line ID that happens to be equal.
        if (!ExecSQLText(u"UPDATE DJL SET YJSJE=ROUND(COALESCE(YJSJE,0)+?,4), WJSJE=ROUND(COALESCE(WJSJE,0)-?,4), "
                         "YE=ROUND(COALESCE(YE,0)-?,4) WHERE YDID=? AND ID<>? AND ("_s
                             + kTrackRow + u" OR DJLB IN (15,16))"_s,
                         {b, b, b, ydid, id}))
            return false;
    }
    return true;
}

bool PostSettlementToLedger(const DocHeader &h, int direction, SharedRows *last)
{
    if (h.DJLB != DJLB::Payment && h.DJLB != DJLB::Receipt)
        return true;
    DocAmounts m;
    if (!ReadDocAmounts(h.ZDBH, h.DJLB, u"BCJSJE"_s, m))
        return false;
    // Settling 100 with 80 in money under "应收" moves YSYF by -80, so just the money counts.
    // Settling 100 with 120 under "预收" moves YSYF by -100 and YUSYF by +20. Money on KMID 2 or 3
    // is taken off YUSYF in either case.
    const double S = m.lines, P = m.paid;
    double ysyf = -S, yusyf = -m.advance;
    if (h.YY == u"应收"_s || h.YY == u"应付"_s)
        ysyf += S - P;
    else if (h.YY == u"预收"_s || h.YY == u"预付"_s)
        yusyf += P - S;
    return MovePartnerBalance(last, h.DWID, direction, ysyf, yusyf);
}

bool AddSettlementSourceDocs(Document &doc, bool keep, const QString &idList)
{
    if (!keep)
        doc.lines.clear();
    // Holds the documents already on the lines and those added on the way, so "12|15|12" adds 12
    // once, and not at all if a kept line has it. Pieces that are not numbers, and 0, are passed
    // over.
    QSet<qint64> present;
    for (const DocLine &l : doc.lines)
        present.insert(l.YDID);
    for (const QString &piece : idList.split(u'|')) {
        bool isNumber = false;
        const qint64 id = piece.trimmed().toLongLong(&isNumber);
        if (!isNumber || id == 0 || present.contains(id))
            continue;
        QSqlQuery q;
        // A failure leaves the lines added so far in `doc`, and with `keep` false the former ones
        // are already gone.
        if (!OpenSQL(q, u"SELECT DJLB, JE, YJSJE, WJSJE FROM DJ WHERE ID=?"_s, {id}))
            return false;
        DocLine l;
        if (q.next()) {
            // Headers hold positive amounts for returns too, so a return with 50 open comes in as
            // -50 and reduces the sum of the settlement.
            const double s = settleSign(q.value(0).toInt());
            l.JE = Round4(s * Num(q.value(1)));
            l.YJSJE = Round4(s * Num(q.value(2)));
            l.WJSJE = Round4(s * Num(q.value(3)));
        }
        l.YDID = id;
        l.ZDBH = doc.header.ZDBH;
        l.DJLB = doc.header.DJLB;
        l.SKLB = 2;
        l.GUID = NewGUIDString();
        doc.lines << l;
        present.insert(id);
    }
    return true;
}

bool DocHasSettlement(qint64 docId, bool *ok)
{
    bool opened = false;
    // YDID alone is not proof, as it can hold a line ID on other categories; the line must be
    // marked as a settlement and belong to a header of category 15 or 16 that still exists. The
    // document's own tracking row is therefore not taken for a settlement.
    const QVariant n = SqlScalar(u"SELECT COUNT(*) FROM DJL L WHERE L.YDID=? AND (L.SKLB IN (1,2) OR L.DJLB IN (15,16)) "
                                 "AND EXISTS (SELECT 1 FROM DJ H WHERE H.ZDBH=L.ZDBH AND H.DJLB IN (15,16))"_s,
                                 {docId}, &opened);
    if (ok)
        *ok = opened;
    // False also covers a failed query, so a caller about to change or delete the document has to
    // look at `ok` as well.
    return opened && n.toLongLong() > 0;
}

}  // namespace kalmor
