/*
 * Turns stored documents and opening values into changes of a partner's balance row. A document
 * posting gets the sums of its lines and money rows, works out signed changes of YSYF and YUSYF,
 * and hands them to MovePartnerBalance, which writes them now or notes them in SharedRows. A
 * reversal works out the same change again and subtracts it, so the rows and header fields it
 * rests on must still be as they were when applied. Trade documents can bring their sums along in
 * TradeAmountsAhead instead of having them read at posting time.
 */
#include "core/books/PartnerLedger.h"

#include "core/books/DocNumbers.h"
#include "core/books/SharedRows.h"
#include "core/db/DocTypes.h"
#include "core/db/Money.h"
#include "core/access/Rights.h"
#include "core/db/Sql.h"
#include "core/db/StatementBatch.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

bool AddPartnerBalance(qint64 partnerId, int direction, double ysyf, double yusyf)
{
    if (partnerId == 0)
        return true;
    const double a = Round4(ysyf), b = Round4(yusyf);
    if (direction == 1) {
        // The first posting inserts the amounts as they are; a later one meets the DWID conflict
        // and adds `excluded`, the values offered, to what is stored.
        return ExecSQLText(u"INSERT INTO WLDWZ (DWID,YSYF,YUSYF) VALUES (?,?,?) ON CONFLICT (DWID) DO UPDATE SET "
                           "YSYF=ROUND(COALESCE(WLDWZ.YSYF,0)+excluded.YSYF,4), "
                           "YUSYF=ROUND(COALESCE(WLDWZ.YUSYF,0)+excluded.YUSYF,4)"_s,
                           {partnerId, a, b});
    }
    return ExecSQLText(u"UPDATE WLDWZ SET YSYF=ROUND(COALESCE(YSYF,0)-?,4), YUSYF=ROUND(COALESCE(YUSYF,0)-?,4) "
                       "WHERE DWID=?"_s,
                       {a, b, partnerId});
}

bool MovePartnerBalance(SharedRows *last, qint64 partnerId, int direction, double ysyf, double yusyf)
{
    if (!last)
        return AddPartnerBalance(partnerId, direction, ysyf, yusyf);
    // The true returned below says that the move was noted, not that it has reached the database.
    last->partnerBalance(partnerId, direction, ysyf, yusyf);
    return true;
}

namespace {

// The statement that reads the sums, and its values.
QString amountsSql(const QString &lineColumn, int money, Params &values, const QString &zdbh)
{
    // The column name is pasted into the SQL text, where a bound parameter cannot stand, so it has
    // to be one of these three.
    Q_ASSERT(lineColumn == "JE"_L1 || lineColumn == "JSHJ"_L1 || lineColumn == "BCJSJE"_L1);
    if (money == 0) {
        values = {zdbh};
        return u"SELECT SUM(%1) FROM DJL WHERE ZDBH=?"_s.arg(lineColumn);
    }
    // The lines and the money rows in one round trip. "+DJLB" keeps SQLite from walking every
    // money row of the category through the DJLB index: the link key finds the few rows of one
    // document (so in every statement on money rows).
    values = {zdbh, zdbh, money};
    // Aggregates without GROUP BY return one row even when no money row matches, so the line sum
    // still arrives for an unpaid document.
    return u"SELECT (SELECT SUM(%1) FROM DJL WHERE ZDBH=?), SUM(JE), SUM(CASE WHEN KMID IN (2,3) THEN JE ELSE 0 END) "
           "FROM DJ WHERE ZDBH=? AND +DJLB=?"_s.arg(lineColumn);
}

// The sums off their row as the statement above reads it.
DocAmounts amountsOf(const QSqlRecord &row, int money)
{
    // `money` must be the category the statement was built with: for 0 the row has a single
    // column, and paid and advance stay 0.
    DocAmounts out;
    out.lines = Num(row.value(0));
    if (money != 0) {
        out.paid = Num(row.value(1));
        out.advance = Num(row.value(2));
    }
    return out;
}

}  // namespace

TradeAmountsAhead TradeAmountsAhead::readAhead(Trip &trip, const QString &zdbh, int djlb)
{
    TradeAmountsAhead a;
    Params values;
    const QString sql = amountsSql(u"JSHJ"_s, MoneyCategory(djlb), values, zdbh);
    a.m_zdbh = zdbh;
    a.m_djlb = djlb;
    // The pointer is kept for take(), so the trip must still exist when the sums are taken.
    a.m_trip = &trip;
    a.m_ticket = trip.readAhead(sql, values);
    return a;
}

TradeAmountsAhead TradeAmountsAhead::ofWritten(const Document &doc)
{
    // Each row holds its amount at the stored scale, so their sum at that scale is the one the
    // database adds up.
    DocAmounts a;
    for (const DocLine &l : doc.lines)
        a.lines += Round4(l.JSHJ);
    for (const MoneyRow &m : doc.moneyRows) {
        a.paid += Round4(m.JE);
        if (m.KMID == 2 || m.KMID == 3)
            a.advance += Round4(m.JE);
    }
    a.lines = Round4(a.lines);
    a.paid = Round4(a.paid);
    a.advance = Round4(a.advance);
    // amountsOf leaves both at 0 for these categories, and sums added up here must equal those
    // read from the database.
    if (MoneyCategory(doc.header.DJLB) == 0)
        a.paid = a.advance = 0;
    TradeAmountsAhead out;
    out.m_zdbh = doc.header.ZDBH;
    out.m_djlb = doc.header.DJLB;
    out.m_known = a;
    return out;
}

bool TradeAmountsAhead::take(const DocHeader &doc, DocAmounts &out)
{
    const bool mine = m_zdbh == doc.ZDBH && m_djlb == doc.DJLB;
    // Both sources are emptied whatever the outcome, so what was had ahead serves one call at
    // most. A second call, or one for another document, reads the database.
    const std::optional<DocAmounts> known = std::exchange(m_known, std::nullopt);
    const int ticket = std::exchange(m_ticket, 0);
    if (mine && known) {
        out = *known;
        return true;
    }
    KeptResult k;
    // A ticket that yields no result is not an error: the sums are then read directly below.
    if (mine && ticket != 0 && m_trip->take(ticket, k)) {
        out = amountsOf(k.rows.value(0), MoneyCategory(doc.DJLB));
        return true;
    }
    return ReadDocAmounts(doc.ZDBH, doc.DJLB, u"JSHJ"_s, out);
}

bool ReadDocAmounts(const QString &zdbh, int djlb, const QString &lineColumn, DocAmounts &out)
{
    const int money = MoneyCategory(djlb);
    Params values;
    const QString sql = amountsSql(lineColumn, money, values, zdbh);
    bool ok = false;
    const QSqlRecord row = SqlRecord(sql, values, &ok);
    out = amountsOf(row, money);
    return ok;
}

bool PostPartnerLedger(const DocHeader &h, int direction, const DocAmounts &m, SharedRows *last)
{
    if (h.DWID == 0 || !IsTradeDoc(h.DJLB))
        return true;
    // What the partner owes rests on the document total, as the settlements do.
    const double s = (h.DJLB == 2 || h.DJLB == 5) ? 1 : -1;
    // A sale of 100 with 30 paid adds 70 to YSYF. With 120 paid, "应收" moves YSYF by -20, while
    // "预收" leaves YSYF alone and adds 20 to YUSYF. Where 30 of the money is on KMID 2 or 3, YUSYF
    // also drops by 30. For returns `s` turns these signs round.
    const double L = m.lines, P = m.paid;
    double ysyf = 0, yusyf = -s * m.advance;
    if (P <= L || h.YY == u"应收"_s || h.YY == u"应付"_s)
        ysyf = s * (L - P);
    else if (h.YY == u"预收"_s || h.YY == u"预付"_s)
        yusyf += s * (P - L);
    return MovePartnerBalance(last, h.DWID, direction, ysyf, yusyf);
}

bool PostPartnerLedger(const DocHeader &h, int direction, SharedRows *last)
{
    if (h.DWID == 0)
        return true;
    DocAmounts m;
    if (IsTradeDoc(h.DJLB))
        return ReadDocAmounts(h.ZDBH, h.DJLB, u"JSHJ"_s, m) && PostPartnerLedger(h, direction, m, last);
    if (h.DJLB != DJLB::OtherIncome && h.DJLB != DJLB::GeneralExpense)
        return true;
    if (!ReadDocAmounts(h.ZDBH, h.DJLB, u"JE"_s, m))
        return false;
    bool ok = false;
    const QVariant kind = SqlScalar(u"SELECT DWLB FROM WLDW WHERE ID=?"_s, {h.DWID}, &ok);
    if (!ok)
        return false;
    // With lines of 200 and money rows of 50, other income raises a customer's (1) YSYF by 150 and
    // lowers a supplier's (2) by 150; a general expense does the opposite. Any other DWLB leaves s
    // at 0 and posts nothing.
    const int dwlb = kind.toInt();
    int s = 0;
    if (h.DJLB == DJLB::OtherIncome)
        s = dwlb == 1 ? 1 : dwlb == 2 ? -1 : 0;
    else
        s = dwlb == 2 ? 1 : dwlb == 1 ? -1 : 0;
    if (s == 0)
        return true;
    return MovePartnerBalance(last, h.DWID, direction, s * (m.lines - m.paid), 0);
}

bool PostOrderDeposit(const DocHeader &h, int direction, SharedRows *last)
{
    if (h.DJLB != DJLB::PurchaseOrder && h.DJLB != DJLB::SalesOrder)
        return true;
    DocAmounts m;
    // JE is named because the read needs a line column; the deposit itself is m.paid, whichever
    // KMID the money rows are on.
    if (!ReadDocAmounts(h.ZDBH, h.DJLB, u"JE"_s, m))
        return false;
    return MovePartnerBalance(last, h.DWID, direction, 0, m.paid);
}

namespace {

bool readOpening(qint64 partnerId, double &a, double &b)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT QCYSYF, QCYUSYF FROM WLDW WHERE ID=?"_s, {partnerId}))
        return false;
    // A partner without a row reads as 0 and 0 with success; false is kept for a failed query.
    a = b = 0;
    if (q.next()) {
        a = Round4(Num(q.value(0)));
        b = Round4(Num(q.value(1)));
    }
    return true;
}

// An existing opening row keeps its date: statements and settlement queries place the opening
// by it, and a change of the opening value is no business of the day it is made.
bool writeOpeningRow(qint64 partnerId, int djlb, const QString &prefix, double amount)
{
    // A negative count is a failed statement and 0 means there is no opening row yet, so the code
    // below runs just for the 0 case.
    const int n = ExecSQLCount(u"UPDATE DJ SET JE=? WHERE DJLB=? AND DWID=?"_s, {amount, djlb, partnerId});
    if (n != 0)
        return n > 0;
    const QDate today = QDate::currentDate();
    const QString djbh = CreateOrderNum(u"DJBH"_s, u"DJ"_s, u"DJRQ"_s, prefix, today);
    const QString zdbh = CreateOrderNum(u"ZDBH"_s, u"DJ"_s, u"DJRQ"_s, prefix, today);
    if (djbh.isEmpty() || zdbh.isEmpty())
        return false;
    return ExecSQLText(u"INSERT INTO DJ (DJBH,DJRQ,ZDBH,DWID,JE,DJLB,SH,ZDRID,ZDSJ) VALUES (?,?,?,?,?,?,1,?,?)"_s,
                       {djbh, today, zdbh, partnerId, amount, djlb, CurCZYID, QDateTime(today, QTime(0, 0))});
}

}  // namespace

bool PostOpeningBalance(qint64 partnerId)
{
    double a = 0, b = 0;
    if (!readOpening(partnerId, a, b))
        return false;
    // The chain stops at the first failure with the earlier writes done, so it belongs in the
    // caller's transaction. Changing an opening from 500 to 300 takes UnpostOpeningBalance (-500),
    // then the new value in WLDW, then this (+300): the balance moves by -200.
    return AddPartnerBalance(partnerId, 1, a, b) && writeOpeningRow(partnerId, DJLB::OpeningBalance, u"QCYS"_s, a)
        && writeOpeningRow(partnerId, DJLB::OpeningAdvance, u"QCYUS"_s, b);
}

bool UnpostOpeningBalance(qint64 partnerId)
{
    double a = 0, b = 0;
    // The opening rows are left as they are; the next PostOpeningBalance gives them the new
    // amount.
    return readOpening(partnerId, a, b) && AddPartnerBalance(partnerId, 0, a, b);
}

QString ShowPartnerBalance(qint64 partnerId)
{
    const QVariant v = SqlScalar(u"SELECT YSYF FROM WLDWZ WHERE DWID=?"_s, {partnerId});
    return NumText(Num(v));
}

}  // namespace kalmor
