#include "core/books/OpeningBalances.h"

#include "core/db/Action.h"
#include "core/db/ActionLocks.h"
#include "core/db/Database.h"
#include "core/db/Money.h"
#include "core/books/PartnerLedger.h"
#include "core/db/Sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

std::optional<double> stored(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Round4(Num(v));
}

std::optional<double> rounded(const std::optional<double> &v)
{
    return v ? std::optional<double>(Round4(*v)) : std::nullopt;
}

QVariant bound(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }

}  // namespace

RecordStamp OpeningStamp(qint64 partnerId, bool *ok)
{
    return TakeRowStamp(u"WLDW"_s, partnerId, {u"QCYSYF"_s, u"QCYUSYF"_s}, ok);
}

OpeningSave SaveOpeningBalance(qint64 partnerId, const OpeningValues &values, const RecordStamp &loaded)
{
    const std::optional<double> ys = rounded(values.QCYSYF), yus = rounded(values.QCYUSYF);
    {
        QSqlQuery q;
        if (!OpenSQL(q, u"SELECT QCYSYF, QCYUSYF FROM WLDW WHERE ID=?"_s, {partnerId}))
            return OpeningSave::Failed;
        if (!q.next())  // deleted, since the dialog loaded it when there is a dialog
            return loaded.isEmpty() ? OpeningSave::Failed : OpeningSave::Changed;
        if (stored(q.value(0)) == ys && stored(q.value(1)) == yus)
            return OpeningSave::Unchanged;
    }
    return RunAction(
        [&](Action &a) {
            if (!a.begin())
                return OpeningSave::Failed;
            // The partner's opening is ours before its old values are read again and taken out,
            // so that two workstations changing the same opening take turns: each takes out what
            // the other stored. The partner itself stays (its delete holds the partners
            // exclusively); the update finds it still there.
            LockSet &locks = a.locks();
            locks.opening(partnerId);
            locks.table(u"WLDW"_s, false);
            if (!locks.take())
                return OpeningSave::Failed;
            if (const auto changed = StampRefusal(loaded))
                return changed->message.isEmpty() ? OpeningSave::Failed : OpeningSave::Changed;
            const bool done = ExecSQLCount(u"UPDATE WLDW SET QCYSYF=QCYSYF WHERE ID=?"_s, {partnerId}) == 1
                && UnpostOpeningBalance(partnerId)
                && ExecSQLText(u"UPDATE WLDW SET QCYSYF=?, QCYUSYF=? WHERE ID=?"_s, {bound(ys), bound(yus), partnerId})
                && PostOpeningBalance(partnerId);
            if (!done || !a.commit())
                return OpeningSave::Failed;
            return OpeningSave::Saved;
        },
        [] { return OpeningSave::Failed; });
}

BoundSql OpeningListSQL(int dwlb, const SearchTexts &texts)
{
    BoundSql s{u"SELECT ID, DWBH, DWMC, ZJM, QCYSYF, QCYUSYF FROM WLDW WHERE DWLB=?"_s, {dwlb}};
    AppendLikeCondition(s, u"DWBH"_s, texts.code);
    AppendLikeCondition(s, u"DWMC"_s, texts.name);
    AppendLikeCondition(s, u"ZJM"_s, texts.zjm);
    s.sql += u" ORDER BY ID"_s;
    return s;
}

}  // namespace kalmor
