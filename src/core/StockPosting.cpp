#include "core/StockPosting.h"

#include "core/LineCoster.h"

#include <map>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace kalmor {

using namespace costing;

struct WrittenLines {
    qint64 docId = 0;
    QList<QSqlRecord> rows;
    bool taken = false;             // the posting has read them: they change from here on
    std::optional<QHash<qint64, double>> costs;  // each line's CBJE as applying left it
};

namespace {

// The latest line of an audited document that brought the goods of stock row KC into its
// warehouse (a transfer by its receiving side), by document date and entry; `what` is L.ID or
// H.DJRQ. The stock row keeps the answer (ZJLID, ZJRQ): the posting moves it forward, and only
// a reversal of that very line asks this again.
QString latestInSql(const QString &what)
{
    return u"(SELECT %1 FROM DJL L JOIN DJ H ON H.ZDBH=L.ZDBH AND H.DJLB BETWEEN 1 AND 19 "
           "WHERE L.HPID=KC.HPID AND H.SH<>0 AND L.SL>0 AND ((L.DJLB IN (2,6,7,14,19,1102) AND L.CKID=KC.CKID) "
           "OR (L.DJLB=9 AND L.CKID2=KC.CKID)) ORDER BY H.DJRQ DESC, L.ID DESC LIMIT 1)"_s.arg(what);
}

// The lines the running action has just written, as stored (WrittenLinesScope).
WrittenLines *g_written = nullptr;

// The stored goods lines of a document in storage order, and its date; false when reading failed.
bool readStockLines(qint64 docId, QList<StockLine> &lines, QDate *day = nullptr)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!ok || !h)
        return ok;
    if (day)
        *day = h->DJRQ;
    QList<QSqlRecord> rows;
    if (g_written && g_written->docId == docId && !g_written->taken) {
        // Once: the posting is about to change the lines (their costs).
        rows = std::exchange(g_written->rows, {});
        g_written->taken = true;
    } else {
        rows = SqlRecords(u"SELECT %1 FROM DJL L WHERE L.ZDBH=? ORDER BY L.ID"_s.arg(StockLineColumnsSql(u"L"_s)), {h->ZDBH}, &ok);
        if (!ok)
            return false;
    }
    for (const QSqlRecord &q : rows) {
        StockLine l;
        l.id = q.value(0).toLongLong();
        l.djlb = q.value(1).toInt();
        l.hpid = q.value(2).toLongLong();
        l.ckid = q.value(3).toLongLong();
        l.ckid2 = q.value(4).toLongLong();
        l.sl = Num(q.value(5));
        l.base = l.sl * ratioOrBase(q.value(8));
        l.cost = Num(q.value(6));
        l.fsl = Num(q.value(7));
        l.ydid = q.value(9).toLongLong();
        l.variance = Num(q.value(10));
        if (l.hpid != 0)
            lines << l;
    }
    return true;
}

// The costs of the document being saved again as audited (KeptCostScope).
KeptCosts *g_kept = nullptr;

// The header totals after the amounts of lines priced at their cost changed: the lines' JSHJ,
// as the store totals a stock document; an assembly counts its incoming lines only, whose
// amounts are entered, so it keeps its totals, and a loss report has none.
bool refreshTotals(qint64 docId)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    if (!h || h->DJLB == DJLB::Assembly || h->DJLB == DJLB::Loss)
        return ok;
    const QVariant sum = SqlScalar(u"SELECT COALESCE(SUM(JSHJ),0) FROM DJL WHERE ZDBH=?"_s, {h->ZDBH}, &ok);
    if (!ok)
        return false;
    const double t = Round4(Num(sum));
    return ExecSQLText(u"UPDATE DJ SET JE=?, YJSJE=?, WJSJE=?, BCJSJE=0 WHERE ID=?"_s, {t, t, t, docId});
}

// What the document moves, per stock row: each line's amounts rounded as a row stores them,
// added up per row and written once per row in key order, so that workstations posting at once
// always lock shared rows in the same order and never wait on each other in a circle.
struct Move {
    double qty = 0, value = 0, secondary = 0;
    std::optional<InKey> latest;  // the latest line of the document coming in
};

// Stock rows go in by up to this many to a statement: one round trip for the rows of most
// documents, and few statement texts to keep prepared.
constexpr qsizetype kRowsPerUpsert = 32;

// Applies the rows' moves, in the map's key order (the order the rows of one statement are
// locked in too); the latest incoming line of a row moves forward only.
bool applyMoves(const std::map<Pair, Move> &moves)
{
    const QString later = u"excluded.ZJLID IS NOT NULL AND (KC.ZJLID IS NULL OR KC.ZJRQ < excluded.ZJRQ "
                          "OR (KC.ZJRQ = excluded.ZJRQ AND KC.ZJLID < excluded.ZJLID))"_s;
    const QString update = u" ON CONFLICT (CKID,HPID) DO UPDATE SET SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), "
                           "JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4), "
                           "ZJRQ=CASE WHEN %1 THEN excluded.ZJRQ ELSE KC.ZJRQ END, "
                           "ZJLID=CASE WHEN %1 THEN excluded.ZJLID ELSE KC.ZJLID END"_s.arg(later);
    QStringList rows;
    Params values;
    const auto flush = [&] {
        const bool ok = rows.isEmpty()
            || ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL,ZJRQ,ZJLID) VALUES "_s + rows.join(u',') + update, values);
        rows.clear();
        values.clear();
        return ok;
    };
    for (const auto &[p, m] : moves) {
        rows << u"(?,?,?,?,?,?,?)"_s;
        values << p.first << p.second << Round4(m.qty) << Round4(m.value) << Round4(m.secondary)
               << (m.latest ? QVariant(m.latest->first) : QVariant(QMetaType(QMetaType::QDate)))
               << (m.latest ? QVariant(m.latest->second) : QVariant(QMetaType(QMetaType::LongLong)));
        if (rows.size() == kRowsPerUpsert && !flush())
            return false;
    }
    return flush();
}

bool applyStock(qint64 docId)
{
    QList<StockLine> lines;
    QDate day;
    if (!readStockLines(docId, lines, &day))
        return false;
    LineCoster coster(day, g_kept && g_kept->docId == docId ? g_kept : nullptr);
    if (!coster.prepare(lines))
        return false;
    std::map<Pair, Move> moves;
    const auto moved = [&](const Pair &p, double qty, double value, double secondary, const InKey *in) {
        Move &m = moves[p];
        m.qty += Round4(qty);
        m.value += Round4(value);
        m.secondary += Round4(secondary);
        if (in && (!m.latest || *m.latest < *in))
            m.latest = *in;
    };
    for (StockLine &l : lines)
        if (!coster.post(l, moved))
            return false;
    if (!applyMoves(moves) || !coster.write(true) || (coster.wroteAmounts() && !refreshTotals(docId)))
        return false;
    if (g_written && g_written->docId == docId && g_written->taken) {
        // What the lines now hold: the costs written, or the stored ones kept.
        QHash<qint64, double> costs;
        for (const StockLine &l : std::as_const(lines))
            costs.insert(l.id, l.cost);
        g_written->costs = costs;
    }
    return true;
}

// Takes back exactly what applying moved: each line's cost, less its variance where it came in.
bool reverseStock(qint64 docId)
{
    QList<StockLine> lines;
    if (!readStockLines(docId, lines))
        return false;
    std::map<Pair, Move> moves;
    QList<qint64> inLines, inWarehouses, inGoods;
    bool variances = false;
    for (const StockLine &l : lines) {
        for (const Movement &m : movementsOf(l)) {
            Move &mv = moves[Pair(m.ckid, l.hpid)];
            mv.qty += Round4(m.qty);
            mv.value += Round4(nominalValue(l, m) - (m.qty > 0 ? l.variance : 0));
            mv.secondary += Round4(m.receiving ? l.fsl : StockSign(l.djlb) * l.fsl);
            if (countsAsIncoming(l, m)) {
                inLines << l.id;
                inWarehouses << m.ckid;
                inGoods << l.hpid;
            }
        }
        variances = variances || l.variance != 0;
    }
    for (const auto &[pair, m] : moves)
        if (!UpdateKC(pair.second, pair.first, 0, m.qty, m.value, m.secondary))
            return false;
    if (variances && !ExecSQLText(u"UPDATE DJL SET CBCY=NULL WHERE ZDBH=(SELECT ZDBH FROM DJ WHERE ID=?)"_s, {docId}))
        return false;
    if (inLines.isEmpty())
        return true;
    // Where one of these lines was the latest to come in, the one before it is now (the document
    // counts as not audited any more).
    BoundSql s{u"UPDATE KC SET ZJLID=%1, ZJRQ=%2 WHERE 1=1"_s.arg(latestInSql(u"L.ID"_s), latestInSql(u"H.DJRQ"_s)), {}};
    AppendInCondition(s, u"CKID"_s, inWarehouses);
    AppendInCondition(s, u"HPID"_s, inGoods);
    AppendInCondition(s, u"ZJLID"_s, inLines);
    return ExecSQLText(s.sql, s.params);
}

}  // namespace

QString StockLineColumnsSql(const QString &line)
{
    return u"%1.ID, %1.DJLB, %1.HPID, %1.CKID, %1.CKID2, %1.SL, %1.CBJE, %1.FSL, %2 AS DWGX, %1.YDID, %1.CBCY"_s.arg(
        line, RatioSqlOver(line));
}

WrittenLinesScope::WrittenLinesScope(qint64 docId, const QList<QSqlRecord> &rows)
{
    if (docId == 0)
        return;
    m_previous = g_written;
    g_written = new WrittenLines{docId, rows};
    m_active = true;
}

std::optional<QHash<qint64, double>> WrittenLinesScope::appliedCosts() const
{
    return m_active ? g_written->costs : std::nullopt;
}

WrittenLinesScope::~WrittenLinesScope()
{
    if (!m_active)
        return;
    delete g_written;
    g_written = m_previous;
}

bool UpdateKC(qint64 hpid, qint64 ckid, int direction, double qty, double value, double secondaryQty)
{
    const double q = Round4(qty), v = Round4(value), f = Round4(secondaryQty);
    if (direction == 1) {
        return ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL) VALUES (?,?,?,?,?) ON CONFLICT (CKID,HPID) DO UPDATE SET "
                           "SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), "
                           "FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4)"_s,
                           {ckid, hpid, q, v, f});
    }
    return ExecSQLText(u"UPDATE KC SET SL=ROUND(COALESCE(SL,0)-?,4), JE=ROUND(COALESCE(JE,0)-?,4), "
                       "FSL=ROUND(COALESCE(FSL,0)-?,4) WHERE CKID=? AND HPID=?"_s,
                       {q, v, f, ckid, hpid});
}

QString LatestIncomingLineSql() { return latestInSql(u"L.ID"_s); }
QString LatestIncomingDateSql() { return latestInSql(u"H.DJRQ"_s); }

KeptCostScope::KeptCostScope(qint64 docId)
{
    bool ok = false;
    const std::optional<DocHeader> h = LoadHeader(docId, &ok);
    m_ok = ok;
    if (!h)
        return;
    const QList<QSqlRecord> rows = SqlRecords(
        u"SELECT L.ID, L.HPID, L.CKID, L.CKID2, L.DJLB, L.SL * COALESCE(%1,1), L.CBJE FROM DJL L WHERE L.ZDBH=?"_s.arg(kRatioSql),
        {h->ZDBH}, &ok);
    m_ok = ok;
    if (!ok)
        return;
    auto *kept = new KeptCosts;
    kept->docId = docId;
    for (const QSqlRecord &r : rows)
        kept->lines.insert(r.value(0).toLongLong(), KeptLine{r.value(1).toLongLong(), r.value(2).toLongLong(),
                                                             r.value(3).toLongLong(), r.value(4).toInt(),
                                                             Num(r.value(5)), Num(r.value(6))});
    delete std::exchange(g_kept, kept);
}

KeptCostScope::~KeptCostScope()
{
    delete g_kept;
    g_kept = nullptr;
}

bool ReadStockRow(qint64 hpid, qint64 ckid, double &qty, double &value)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT SL, JE FROM KC WHERE HPID=? AND CKID=?"_s, {hpid, ckid}))
        return false;
    qty = value = 0;
    if (q.next()) {
        qty = Num(q.value(0));
        value = Num(q.value(1));
    }
    return true;
}

bool PostStock(qint64 docId, int direction)
{
    return direction == 1 ? applyStock(docId) : reverseStock(docId);
}

bool EstimateLineCosts(qint64 docId)
{
    QList<StockLine> lines;
    QDate day;
    if (!readStockLines(docId, lines, &day))
        return false;
    LineCoster coster(day);
    if (!coster.prepare(lines))
        return false;
    const auto nothing = [](const Pair &, double, double, double, const InKey *) {};
    for (StockLine &l : lines)
        if (!coster.post(l, nothing))
            return false;
    return coster.write(false) && (!coster.wroteAmounts() || refreshTotals(docId));
}

double GetUnitRatio(qint64 hpid, qint64 dwid)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT CASE WHEN XM=0 THEN 1 ELSE DWGX END FROM DDW WHERE HPID=? AND DWID=? "
                    "AND XM BETWEEN 0 AND 2 ORDER BY XM DESC LIMIT 1"_s,
                 {hpid, dwid}))
        return 0;
    return q.next() ? ratioOrBase(q.value(0)) : 1.0;
}

double BaseQty(const DocLine &line) { return line.sl() * GetUnitRatio(line.HPID, line.DWID); }

double GetAvgCost(qint64 hpid, qint64 ckid)
{
    QSqlQuery q;
    if (!OpenSQL(q, u"SELECT JE, SL FROM KC WHERE SL<>0 AND HPID=? AND CKID=?"_s, {hpid, ckid}) || !q.next())
        return 0;
    const double sl = Num(q.value(1));
    return sl == 0 ? 0 : Num(q.value(0)) / sl;
}

double GetLatestInCost(qint64 hpid, qint64 ckid)
{
    const QSqlRecord row = SqlRecord(
        u"SELECT L.CBJE, L.SL * COALESCE(%1,1) FROM KC JOIN DJL L ON L.ID=KC.ZJLID WHERE KC.HPID=? "
        "ORDER BY CASE WHEN KC.CKID=? THEN 0 ELSE 1 END, KC.ZJRQ DESC, KC.ZJLID DESC LIMIT 1"_s.arg(kRatioSql),
        {hpid, ckid});
    if (row.isEmpty())
        return 0;
    const double base = Num(row.value(1));
    return base > 0 ? Num(row.value(0)) / base : 0;
}

double GetSaleLineUnitCost(qint64 saleLineId, bool *found)
{
    QSqlQuery q;
    const bool read = OpenSQL(q, u"SELECT L.CBJE, L.SL * COALESCE(%1,1) FROM DJL L WHERE L.ID=? AND L.DJLB=?"_s.arg(kRatioSql),
                              {saleLineId, DJLB::Sale})
        && q.next();
    const double base = read ? Num(q.value(1)) : 0;
    if (found)
        *found = base > 0;
    return base > 0 ? Num(q.value(0)) / base : 0;
}

double GetLineCost(const DocLine &line)
{
    if (line.HPID == 0 || line.CKID == 0)
        return 0;
    StockLine l;
    l.djlb = line.DJLB;
    l.hpid = line.HPID;
    l.ckid = line.CKID;
    l.ckid2 = line.CKID2;
    l.ydid = line.YDID;
    l.sl = line.sl();
    l.base = BaseQty(line);
    l.cost = line.CBJE;
    LineCoster coster(QDate::currentDate());
    const auto nothing = [](const Pair &, double, double, double, const InKey *) {};
    if (!coster.prepare({l}) || !coster.post(l, nothing))
        return 0;
    return l.cost;
}

double GetUnitAvgCost(qint64 hpid, qint64 ckid, qint64 dwid)
{
    const double avg = GetAvgCost(hpid, ckid);
    return avg == 0 ? 0 : Round4(avg * GetUnitRatio(hpid, dwid));
}

bool SetLinePriceToAvgCost(DocLine &line)
{
    const double price = GetUnitAvgCost(line.HPID, line.CKID, line.DWID);
    if (price == 0)
        return false;
    line.DJ = price;
    return true;
}

}  // namespace kalmor
