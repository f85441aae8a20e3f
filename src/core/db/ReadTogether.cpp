#include "core/db/ReadTogether.h"

#include "core/db/Database.h"

#include <algorithm>
#include <bit>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Reads per statement: the statement's text (kept prepared) depends on the count, and a few
// hundred parameters are far within both engines' limits.
constexpr qsizetype kReadsPerStatement = 64;

qsizetype paddedCount(qsizetype n) { return qsizetype(std::bit_ceil(size_t(std::max<qsizetype>(n, 1)))); }

// The type a value is read as on PostgreSQL; empty when not one of these.
QString pgType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short: return u"BIGINT"_s;
    case QMetaType::QString: return u"TEXT"_s;
    case QMetaType::Bool: return u"BOOLEAN"_s;
    case QMetaType::QDate: return u"DATE"_s;
    default: return QString();
    }
}

// On PostgreSQL, reads of one statement with other values go as that statement run once for each
// row of values (a lateral join): the server plans it once. Joined with UNION ALL it planned each
// read apart, which for a receipt filling the shortages of twenty goods cost it more than 100 ms.
// False when the reads are not all of one statement whose values have the types above: then the
// union.
bool lateral(const QList<OneRead> &reads, qsizetype from, qsizetype n, QString &sql, Params &params)
{
    const OneRead &first = reads.at(from);
    const qsizetype k = first.params.size();
    if (CurrentEngine() != Engine::Postgres || k == 0)
        return false;
    QStringList types;
    for (const QVariant &v : first.params) {
        types << pgType(v);
        if (types.last().isEmpty())
            return false;
    }
    for (qsizetype i = 1; i < n; ++i)
        if (reads.at(from + i).sql != first.sql || reads.at(from + i).params.size() != k)
            return false;
    QString body;
    qsizetype used = 0;
    for (const QChar c : first.sql) {
        if (c == u'?')
            body += u"RV_.P%1_"_s.arg(++used);
        else
            body += c;
    }
    if (used != k)
        return false;
    QStringList rows, names;
    for (qsizetype j = 0; j < k; ++j)
        names << u"P%1_"_s.arg(j + 1);
    // Rows of nulls up to a power of two, their answers left out: a handful of texts, each kept
    // prepared and soon run on the server's generic plan, where a text for every count was planned
    // afresh at every run of its first few.
    const Params nulls(k);
    for (qsizetype i = 0; i < paddedCount(n); ++i) {
        QStringList marks;
        for (qsizetype j = 0; j < k; ++j)
            marks << (i == 0 ? u"CAST(? AS %1)"_s.arg(types.at(j)) : u"?"_s);
        rows << u"(%1,%2)"_s.arg(marks.join(u','), QString::number(i));
        params += i < n ? reads.at(from + i).params : nulls;
    }
    sql = u"SELECT R.*, RV_.T_ AS RT_ FROM (VALUES %1) RV_(%2,T_) CROSS JOIN LATERAL (%3) R"_s.arg(
        rows.join(u','), names.join(u','), body);
    return true;
}

}  // namespace

bool ReadTogether(const QList<OneRead> &reads, QList<SqlRows> &rows)
{
    rows = QList<SqlRows>(reads.size());
    // SQLite runs in the program: a statement costs no round trip, and each read alone is one kept
    // statement for every goods item, where the union's text changed with the reads it joined and
    // was compiled afresh at nearly every posting.
    if (CurrentEngine() == Engine::SQLite) {
        for (qsizetype i = 0; i < reads.size(); ++i) {
            bool ok = false;
            rows[i] = SqlRowsOf(reads.at(i).sql, reads.at(i).params, &ok);
            if (!ok)
                return false;
        }
        return true;
    }
    for (qsizetype from = 0; from < reads.size(); from += kReadsPerStatement) {
        const qsizetype n = std::min(kReadsPerStatement, reads.size() - from);
        QString sql;
        Params params;
        if (!lateral(reads, from, n, sql, params)) {
            // Each read in a subquery of its own (its ORDER BY and LIMIT stay its own), tagged with
            // its position in a last column: our own number, not a value.
            QStringList parts;
            params.clear();
            for (qsizetype i = 0; i < n; ++i) {
                const OneRead &r = reads.at(from + i);
                parts << u"SELECT R%1.*, %1 AS RT_ FROM (%2) R%1"_s.arg(i).arg(r.sql);
                params += r.params;
            }
            sql = parts.join(u" UNION ALL "_s);
        }
        bool ok = false;
        const SqlRows got = SqlRowsOf(sql, params, &ok);
        if (!ok)
            return false;
        // Each read's rows picked out of the statement's, sharing their values.
        std::vector<std::vector<qsizetype>> of(static_cast<size_t>(n));
        for (qsizetype j = 0; j < got.size(); ++j) {
            const int tag = got.at(j).value(got.columns() - 1).toInt();
            if (tag >= 0 && tag < n)
                of[size_t(tag)].push_back(j);
        }
        for (qsizetype i = 0; i < n; ++i)
            rows[from + i] = got.pick(std::move(of[size_t(i)]));
    }
    return true;
}

}  // namespace kalmor
