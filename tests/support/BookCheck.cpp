/*
 * Reads the placed document lines and the stock rows back from the store and lists, as text, where
 * they break the costing rules. Two checks share the readers: one posts the lines through
 * PostReference and compares its books with what is stored, the other adds the stored line costs
 * up again into stock rows without those books. Lines are read in goods and then place order,
 * which the second check relies on. An empty list means no difference was found.
 */
#include "BookCheck.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"
#include "core/masters/Pickers.h"

#include <QSqlRecord>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kalmor::test {

namespace {

// A line of the books with what the store holds on it.
struct StoredLine {
    RefLine ref;
    double cbje = 0, je = 0, dj = 0, jshj = 0, sl = 0, hsdj = 0, zk = 0, shl = 0, she = 0;
    // Kept as QVariant because NULL matters here: CBCY has to be NULL where the variance is 0, and
    // a NULL ZHJE makes JE the discounted amount.
    QVariant cbcy, zhje;
};

QList<StoredLine> readLines(const QList<qint64> &only)
{
    QList<StoredLine> out;
    // The values are taken by position below, the unit ratio being 15, so a column put in between
    // shifts the ones after it. Slot 0 counts as ratio 1 whatever its DWGX holds.
    BoundSql read{u"SELECT L.ID, L.SHXH, L.DJLB, L.HPID, L.CKID, L.CKID2, L.SL, L.CBJE, L.YDID, L.ZHDJ, L.ZHJE, L.CBCY, L.JE, "
                  "L.DJ, L.JSHJ, (SELECT CASE WHEN D.XM=0 THEN 1 ELSE D.DWGX END FROM DDW D WHERE D.HPID=L.HPID AND "
                  "D.DWID=L.DWID ORDER BY D.XM DESC LIMIT 1), L.HSDJ, L.ZK, L.SHL, L.SHE "
                  "FROM DJL L WHERE L.SHXH IS NOT NULL AND L.HPID IS NOT NULL"_s,
                  {}};
    if (!only.isEmpty())
        AppendInCondition(read, u"L.HPID"_s, only);
    const QList<QSqlRecord> rows = SqlRecords(read.sql + u" ORDER BY L.HPID, L.SHXH, L.ID"_s, read.params);
    for (const QSqlRecord &r : rows) {
        StoredLine s;
        RefLine &l = s.ref;
        l.id = r.value(0).toLongLong();
        l.place = r.value(1).toLongLong();
        l.djlb = r.value(2).toInt();
        l.hpid = r.value(3).toLongLong();
        l.ckid = r.value(4).toLongLong();
        l.ckid2 = r.value(5).toLongLong();
        s.sl = l.sl = Num(r.value(6));
        const double ratio = r.value(15).isNull() ? 1 : Num(r.value(15));
        // Three of a unit with ratio 12 give a base quantity of 36, the figure the stock rows are
        // moved by.
        l.base = Round4(l.sl * ratio);
        s.cbje = l.own = Num(r.value(7));
        l.ydid = r.value(8).toLongLong();
        if (!r.value(9).isNull())
            l.zhdj = Num(r.value(9));
        s.zhje = r.value(10);
        l.zhje = Num(s.zhje);
        s.cbcy = r.value(11);
        s.je = Num(r.value(12));
        s.dj = Num(r.value(13));
        s.jshj = Num(r.value(14));
        s.hsdj = Num(r.value(16));
        s.zk = Num(r.value(17));
        s.shl = Num(r.value(18));
        s.she = Num(r.value(19));
        out << s;
    }
    return out;
}

// Half a cent decides: 10.004 agrees with 10.00, 10.01 does not.
bool cents(double a, double b) { return std::abs(a - b) < 0.005; }
bool units(double a, double b) { return std::abs(a - b) < 0.00005; }
QString money(double v) { return QString::number(Round4(v)); }  // as stored, up to 4 decimals
QString lineName(const RefLine &l)
{
    return u"line %1 (category %2, goods %3, place %4)"_s.arg(l.id).arg(l.djlb).arg(l.hpid).arg(l.place);
}

// +1 for a line of positive (or no) quantity, -1 for one of negative quantity.
double lineSign(const RefLine &l) { return l.base < 0 ? -1 : 1; }

void compareLine(const StoredLine &s, const RefBooks &books, QStringList &out)
{
    const RefLine &l = s.ref;
    const QString name = lineName(l);
    if (l.djlb == 10) {
        if (!books.adjustments.contains(l.id))
            return;
        const RefAdjust a = books.adjustments.value(l.id);
        // DJ is compared only where the reference applied the adjustment; otherwise there is no
        // price to hold it against, and the message says so.
        if (!cents(s.sl, a.sl) || !cents(s.je, a.je) || !cents(l.zhje, a.zhje) || (a.applied && !units(s.dj, a.dj)))
            out << u"%1: SL %2 DJ %3 JE %4 ZHJE %5 where the rule gives %6 %7 %8 %9"_s.arg(name, money(s.sl))
                       .arg(s.dj).arg(money(s.je), money(l.zhje), money(a.sl))
                       .arg(a.applied ? QString::number(a.dj) : u"(as typed)"_s, money(a.je), money(a.zhje));
        return;
    }
    if (!books.costs.contains(l.id))
        return;
    const RefCost c = books.costs.value(l.id);
    // The last test is on NULL itself: a stored CBCY of 0 is reported even though it equals a
    // variance of 0.
    if (!cents(s.cbje, c.cost) || !cents(Num(s.cbcy), c.variance) || (c.variance == 0) != s.cbcy.isNull())
        out << u"%1: CBJE %2 CBCY %3 where the rule gives %4 %5"_s.arg(
            name, money(s.cbje), s.cbcy.isNull() ? u"NULL"_s : money(Num(s.cbcy)), money(c.cost),
            c.variance == 0 ? u"NULL"_s : money(c.variance));
    const RefSides sides = RefSidesOf(l);
    if (sides.out == 0 && RefOwnAmount(l.djlb)) {
        const double discounted = Round2(s.zhje.isNull() ? s.je : Num(s.zhje));
        if (!cents(s.cbje, discounted))
            out << u"%1 comes in at its own amount: CBJE %2 where its discounted amount is %3"_s.arg(
                name, money(s.cbje), money(discounted));
    }
    if (l.djlb != 8 && l.djlb != 9 && l.djlb != 13 && l.djlb != 1101)
        return;
    // Priced at its cost: its amounts are the cost, its prices the cost of one unit of its own.
    const double unit = s.sl != 0 ? Round4(s.cbje / s.sl) : s.dj;
    const double zhdj = l.zhdj.value_or(0);
    // With SL 3 and CBJE 10 the three prices have to be 3.3333, per unit of the line and not per
    // base unit. With SL 0 there is nothing to divide by, so DJ stands for itself and ZHDJ and
    // HSDJ have to match it.
    if (!cents(s.je, s.cbje) || !cents(l.zhje, s.cbje) || !cents(s.jshj, s.cbje) || !units(s.dj, unit)
        || !units(zhdj, unit) || !units(s.hsdj, unit) || s.zk != 1 || s.shl != 0 || s.she != 0)
        out << u"%1 is priced at its cost %2: JE %3 ZHJE %4 JSHJ %5 DJ %6 ZHDJ %7 HSDJ %8 ZK %9 SHL %10 SHE %11"_s
                   .arg(name, money(s.cbje), money(s.je), money(l.zhje), money(s.jshj))
                   .arg(s.dj).arg(zhdj).arg(s.hsdj).arg(s.zk).arg(s.shl).arg(s.she);
}

// Audited documents of the posting categories carry their place on every line; others none.
void comparePlaces(QStringList &out)
{
    const QString posting = u"2,3,5,6,7,8,9,10,11,13,14,19"_s;
    // The NULL tests are needed beside the inequality: in SQL a comparison with NULL is unknown,
    // and such a line would drop out of the result.
    const QList<QSqlRecord> rows = SqlRecords(
        u"SELECT L.ID, L.SHXH, H.SHXH, H.SH FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB IN (%1) "
        "WHERE L.HPID IS NOT NULL AND ((H.SH<>0 AND (L.SHXH IS NULL OR H.SHXH IS NULL OR L.SHXH<>H.SHXH)) "
        "OR (H.SH=0 AND L.SHXH IS NOT NULL))"_s.arg(posting));
    for (const QSqlRecord &r : rows)
        out << u"line %1 has place %2 in a document %3 at place %4"_s.arg(r.value(0).toLongLong())
                   .arg(r.value(1).toString(), r.value(3).toInt() ? u"audited"_s : u"not audited"_s, r.value(2).toString());
}

void compareTotals(QStringList &out)
{
    const QList<QSqlRecord> rows = SqlRecords(
        u"SELECT H.ID, H.JE, H.YJSJE, H.WJSJE, (SELECT SUM(L.JSHJ) FROM DJL L WHERE L.ZDBH=H.ZDBH) "
        "FROM DJ H WHERE H.DJLB IN (8,9) AND H.SH<>0"_s);
    for (const QSqlRecord &r : rows) {
        const double sum = Num(r.value(4));
        if (!cents(Num(r.value(1)), sum) || !cents(Num(r.value(2)), sum) || !cents(Num(r.value(3)), sum))
            out << u"document %1: JE %2 YJSJE %3 WJSJE %4 where its lines come to %5"_s.arg(r.value(0).toLongLong())
                       .arg(money(Num(r.value(1))), money(Num(r.value(2))), money(Num(r.value(3))), money(sum));
    }
}

struct StoredRow {
    double q = 0, v = 0;
    qint64 latest = 0;
    int count = 0;  // stock rows stored for the pair
};

QMap<RowKey, StoredRow> readRows(const QList<qint64> &only)
{
    QMap<RowKey, StoredRow> out;
    BoundSql read{u"SELECT CKID, HPID, SL, JE, ZJLID FROM KC WHERE 1=1"_s, {}};
    if (!only.isEmpty())
        AppendInCondition(read, u"HPID"_s, only);
    for (const QSqlRecord &r : SqlRecords(read.sql, read.params)) {
        StoredRow &s = out[RowKey(r.value(0).toLongLong(), r.value(1).toLongLong())];
        // The old count is read before the row is overwritten. Two rows for one pair leave the
        // amounts of the one read last and a count of 2, which StoreDiffersFromReference reports.
        s = StoredRow{Num(r.value(2)), Num(r.value(3)), r.value(4).toLongLong(), s.count + 1};
    }
    return out;
}

}  // namespace

QList<RefLine> ReadRefLines()
{
    QList<RefLine> out;
    for (const StoredLine &s : readLines({}))
        out << s.ref;
    return out;
}

QStringList StoreDiffersFromReference(const QList<qint64> &only, RefBooks *posted)
{
    QStringList out;
    const QList<StoredLine> lines = readLines(only);
    QList<RefLine> input;
    for (const StoredLine &s : lines)
        input << s.ref;
    const RefBooks books = PostReference(input);
    if (posted)
        *posted = books;
    for (const StoredLine &s : lines)
        compareLine(s, books, out);
    comparePlaces(out);
    compareTotals(out);
    const QMap<RowKey, StoredRow> stored = readRows(only);
    // The keys of both sides are joined so that a row found on one side alone is compared too. A
    // row the store lacks reads as zeros, so it passes if the reference has it at 0 with no latest
    // line.
    QSet<RowKey> keys(books.rows.keyBegin(), books.rows.keyEnd());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        keys.insert(it.key());
    for (const RowKey &k : std::as_const(keys)) {
        const RefRow r = books.rows.value(k);
        const StoredRow s = stored.value(k);
        if (s.count > 1)
            out << u"%1 stock rows for warehouse %2, goods %3"_s.arg(s.count).arg(k.first).arg(k.second);
        if (!units(s.q, r.q) || !cents(s.v, r.v) || s.latest != r.latest)
            out << u"KC warehouse %1, goods %2: SL %3 JE %4 ZJLID %5 where the rule gives %6 %7 %8"_s.arg(k.first)
                       .arg(k.second).arg(s.q).arg(money(s.v)).arg(s.latest).arg(r.q).arg(money(r.v)).arg(r.latest);
    }
    return out;
}

// One pass over the lines adds up what each stock row should hold and collects the unit costs per
// goods; a second holds the stored rows against both. Costs are the stored CBJE, so a wrong cost
// that agrees with its row can pass here and still differ from the reference.
QStringList BookPropertiesFailing(const QList<qint64> &only)
{
    QStringList out;
    struct Moved {
        double q = 0, v = 0;
        int lines = 0;
    };
    QMap<RowKey, Moved> moved;
    // The ends start inverted, so the first unit cost counted sets both. If none is counted, a row
    // holding goods falls outside the range and is reported.
    struct Range {
        double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
        bool anyIn = false;  // a line that becomes the latest incoming came in so far
    };
    QHash<qint64, Range> cameIn;  // by goods
    const auto counts = [](Range &r, double unit) {
        r.lo = std::min(r.lo, unit);
        r.hi = std::max(r.hi, unit);
    };
    for (const StoredLine &s : readLines(only)) {
        const RefLine &l = s.ref;
        Range &range = cameIn[l.hpid];
        if (l.djlb == 10) {
            if (l.ckid == 0)
                continue;
            Moved &m = moved[RowKey(l.ckid, l.hpid)];
            // An adjustment moves value and no quantity: JE 100 and ZHJE 120 add 20 to the row,
            // and with SL 10 the new unit value 12 enters the range.
            m.v += Num(s.zhje) - s.je;
            ++m.lines;
            if (s.sl > 0)
                counts(range, Num(s.zhje) / s.sl);
            continue;
        }
        const RefSides sides = RefSidesOf(l);
        if (sides.out == 0 && sides.in == 0)
            continue;
        // The direction comes from RefSidesOf, so quantity and cost are freed of the line's sign:
        // base -5 at CBJE -50 counts as 5 worth 50. A cost whose sign disagrees with its quantity
        // stays negative and is reported below if the line goes out.
        const double n = std::abs(l.base), cost = lineSign(l) * s.cbje, variance = lineSign(l) * Num(s.cbcy);
        const bool ownAmount = sides.out == 0 && RefOwnAmount(l.djlb);
        // Before any line that prices what goes beyond the stock came in, a line costed from the
        // stock or the books may go at 0.
        if (!range.anyIn && !ownAmount)
            counts(range, 0);
        // What came in: every line that becomes its warehouse's latest incoming, at its own unit
        // cost. A transfer or a sales return counts too: its unit cost, rounded to the cent on its
        // units, is what goes beyond the stock after it, whatever many units that prices.
        const bool latestIn = sides.in != 0 && (sides.receiving || RefSign(l.djlb) > 0) && l.base > 0;
        // Set after the test for 0 above, so the first such line, if not costed from its own
        // amount, has still let 0 into the range.
        range.anyIn = range.anyIn || latestIn;
        if ((ownAmount || latestIn) && n > 0)
            counts(range, cost / n);
        // A line with both sides takes its cost from one row here and adds to another below, and
        // counts towards the rounding of each.
        if (sides.out != 0) {
            Moved &m = moved[RowKey(sides.out, l.hpid)];
            m.q -= n, m.v -= cost, ++m.lines;
            if (cost < -0.005)
                out << u"%1 goes out at %2"_s.arg(lineName(l), money(cost));
        }
        if (sides.in != 0) {
            Moved &m = moved[RowKey(sides.in, l.hpid)];
            m.q += n, m.v += cost - variance, ++m.lines;
        }
    }
    const QMap<RowKey, StoredRow> stored = readRows(only);
    QSet<RowKey> keys(moved.keyBegin(), moved.keyEnd());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        keys.insert(it.key());
    for (const RowKey &k : std::as_const(keys)) {
        const Moved m = moved.value(k);
        const StoredRow s = stored.value(k);
        const QString row = u"KC warehouse %1, goods %2 (SL %3 JE %4)"_s.arg(k.first).arg(k.second).arg(s.q).arg(money(s.v));
        if (!units(s.q, m.q) || !cents(s.v, m.v))
            out << u"%1 is not its lines: %2 %3"_s.arg(row).arg(m.q).arg(money(m.v));
        if (units(s.q, 0) && !cents(s.v, 0))
            out << u"%1 holds nothing but is worth something"_s.arg(row);
        const Range range = cameIn.value(k.second);
        const double slack = 0.01 * (m.lines + 1);
        // A row at or below 0 is not bounded. With a range of 9 to 12, 10 in stock and 3 lines,
        // the slack is 0.04 and the value may lie from 89.96 to 120.04.
        if (s.q >= 0.00005 && (s.v < range.lo * s.q - slack || s.v > range.hi * s.q + slack))
            out << u"%1 is worth outside %2..%3 a unit, what came into the goods"_s.arg(row).arg(range.lo).arg(range.hi);
    }
    return out;
}

}  // namespace kalmor::test
