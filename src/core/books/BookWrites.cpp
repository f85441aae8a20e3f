/*
 * Sends the changes gathered in a BookWrites to the database in few statements: costs, variances
 * and adjustments on the DJL lines first, then the document totals that follow those lines, then
 * the KC stock rows. Each step runs only if the one before it succeeded, and a failure comes back
 * as false. No transaction is opened or rolled back here, so undoing statements already sent is up
 * to the caller.
 */
#include "core/books/BookWrites.h"

#include "core/db/Money.h"
#include "core/db/Sql.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kalmor::books {

namespace {

// Stock rows and changed lines go out by up to this many to a statement.
constexpr qsizetype kRowsPerUpsert = 32;
// A line takes two placeholders per column and one in the IN list, so seven columns at 200 lines
// bind 3000 values.
constexpr qsizetype kLinesPerUpdate = 200;

QVariant orNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }

// Writes `column`=value per line ID through CASE, in chunks.
bool writeByLine(const QStringList &columns, const QList<std::pair<qint64, QVariantList>> &rows)
{
    // With no rows the loop sends nothing and the result is still true.
    for (qsizetype from = 0; from < rows.size(); from += kLinesPerUpdate) {
        const auto part = rows.mid(from, kLinesPerUpdate);
        QStringList sets, ids;
        Params values, in;
        for (int c = 0; c < columns.size(); ++c) {
            QString cases;
            for (const auto &[id, v] : part) {
                cases += u" WHEN ? THEN CAST(? AS NUMERIC(19,4))"_s;  // PostgreSQL types it so
                values << id << v.at(c);
            }
            // The CASE has no ELSE, so a line updated without its own WHEN would be set to NULL.
            // The IN list below is built from the same `part` to keep the two in step.
            sets << u"%1=CASE ID%2 END"_s.arg(columns.at(c), cases);
        }
        for (const auto &[id, v] : part) {
            ids << u"?"_s;
            in << id;
        }
        // Values bind in the order of the text: the ID and value pairs column by column, then the
        // IDs of the IN list.
        if (!ExecSQLText(u"UPDATE DJL SET %1 WHERE ID IN (%2)"_s.arg(sets.join(u", "_s), ids.join(u',')), values + in))
            return false;
    }
    return true;
}

bool writeLines(const BookWrites &w, const QString &own, SharedRows *last)
{
    // The cost alone, or (priced at their cost: no discount, no tax) cost, price and amounts,
    // DJ := CBJE / SL.
    QList<std::pair<qint64, QVariantList>> plain, priced, variances;
    for (const auto &[id, c] : w.costs) {
        if (c.amounts) {
            // A cost of 10 over a quantity of 3 gives 3.3333; a quantity of 0 has no price and
            // stores NULL.
            const QVariant price = c.sl == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(Round4(c.cost / c.sl));
            priced << std::pair(id, QVariantList{c.cost, c.cost, c.cost, c.cost, price, price, price});
        } else {
            plain << std::pair(id, QVariantList{c.cost});
        }
    }
    // A variance of 0.004 rounds to 0 and is stored as NULL.
    for (const auto &[id, v] : w.variances)
        variances << std::pair(id, QVariantList{Round2(v) == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(Round2(v))});
    if (!writeByLine({u"CBJE"_s}, plain) || !writeByLine({u"CBCY"_s}, variances)
        || !writeByLine({u"CBJE"_s, u"JE"_s, u"ZHJE"_s, u"JSHJ"_s, u"DJ"_s, u"ZHDJ"_s, u"HSDJ"_s}, priced))
        return false;
    if (!priced.isEmpty()) {
        BoundSql s{u"UPDATE DJL SET ZK=1, SHL=0, SHE=0 WHERE 1=1"_s, {}};
        QList<qint64> ids;
        for (const auto &p : std::as_const(priced))
            ids << p.first;
        AppendInCondition(s, u"ID"_s, ids);
        if (!ExecSQLText(s.sql, s.params))
            return false;
    }
    for (const auto &[id, a] : w.adjustments) {
        const BookAdjustment &v = a.first;
        if (!ExecSQLText(u"UPDATE DJL SET SL=?, DWID=?, DJ=?, JE=?, ZHJE=? WHERE ID=?"_s,
                         {v.sl, orNull(a.second), v.dj ? QVariant(*v.dj) : QVariant(QMetaType(QMetaType::Double)), v.je,
                          v.zhje, id}))
            return false;
    }
    if (!last)
        return WriteDocumentTotals(w.totals);
    QSet<QString> others = w.totals;
    // remove() also tells whether the posting's own document was among the totals; only then is it
    // written now.
    const bool mine = others.remove(own);
    last->documentTotals(others);
    return !mine || WriteDocumentTotals({own});
}

// Stock rows: what changed added in place, the latest incoming line as the books end.
bool writeStock(const BookWrites &w)
{
    // `excluded` carries the change for SL, JE and FSL, which is added to the stored value, but
    // the new value itself for ZJLID and ZHXH.
    const QString update = u" ON CONFLICT (CKID,HPID) DO UPDATE SET SL=ROUND(COALESCE(KC.SL,0)+excluded.SL,4), "
                           "JE=ROUND(COALESCE(KC.JE,0)+excluded.JE,4), FSL=ROUND(COALESCE(KC.FSL,0)+excluded.FSL,4), "
                           "ZJLID=excluded.ZJLID, ZHXH=excluded.ZHXH"_s;
    QStringList rows;
    Params values;
    const auto flush = [&] {
        // After exactly 32 rows the closing flush finds nothing left and succeeds.
        const bool ok = rows.isEmpty()
            || ExecSQLText(u"INSERT INTO KC (CKID,HPID,SL,JE,FSL,ZJLID,ZHXH) VALUES "_s + rows.join(u',') + update, values);
        rows.clear();
        values.clear();
        return ok;
    };
    for (const auto &[p, m] : w.stock) {
        rows << u"(?,?,?,?,?,?,?)"_s;
        values << p.first << p.second << Round4(m.q) << Round4(m.v) << Round4(m.f) << orNull(m.latest.value_or(0)) << m.place;
        if (rows.size() == kRowsPerUpsert && !flush())
            return false;
    }
    return flush();
}

}  // namespace

bool BookWrites::write(const QString &own, SharedRows *last) const
{
    return writeLines(*this, own, last) && writeStock(*this);
}

}  // namespace kalmor::books
