#include "core/db/ReadTogether.h"

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// Reads per statement: the statement's text (kept prepared) depends on the count, and a few
// hundred parameters are far within both engines' limits.
constexpr qsizetype kReadsPerStatement = 64;

}  // namespace

bool ReadTogether(const QList<OneRead> &reads, QList<QList<QSqlRecord>> &rows)
{
    rows = QList<QList<QSqlRecord>>(reads.size());
    for (qsizetype from = 0; from < reads.size(); from += kReadsPerStatement) {
        const qsizetype n = std::min(kReadsPerStatement, reads.size() - from);
        QStringList parts;
        Params params;
        // Each read in a subquery of its own (its ORDER BY and LIMIT stay its own), tagged with its
        // position in a last column: our own number, not a value.
        for (qsizetype i = 0; i < n; ++i) {
            const OneRead &r = reads.at(from + i);
            parts << u"SELECT R%1.*, %1 AS RT_ FROM (%2) R%1"_s.arg(i).arg(r.sql);
            params += r.params;
        }
        bool ok = false;
        const QList<QSqlRecord> got = SqlRecords(parts.join(u" UNION ALL "_s), params, &ok);
        if (!ok)
            return false;
        for (const QSqlRecord &r : got) {
            const int tag = r.value(r.count() - 1).toInt();
            if (tag >= 0 && tag < n)
                rows[from + tag] << r;
        }
    }
    return true;
}

}  // namespace kalmor
