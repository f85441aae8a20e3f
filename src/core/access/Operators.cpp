/*
 * Creates, updates and deletes operators together with their rights rows in CZYQX. A save checks
 * texts and passwords before it opens a transaction, then writes the CZY row, the password and the
 * missing rights rows in that order, because the last two need the ID that an insert returns.
 * Deleting runs its usage check and both deletes inside one transaction. Both paths turn
 * kAdministratorId away before any statement runs.
 */
#include "core/access/Operators.h"

#include "core/masters/Codes.h"
#include "core/db/Database.h"
#include "core/access/Login.h"
#include "core/db/Seeds.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"

#include <QSqlError>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// An empty remark is bound as a null of string type, so BZ holds NULL rather than an empty text.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// The row itself: a refusal here is the user's data (a duplicate or an invalid value), so it
// gets the window's own message rather than the statement.
bool writeOperatorRow(OperatorData &op)
{
    QSqlQuery q(Db());
    // Parameters are bound by position: the insert puts the code in front of these three, the
    // update puts the ID behind them.
    const Params common{op.czyxm, textOrNull(op.bz), op.ty ? 1 : 0};
    if (op.id == 0) {
        op.czybh = NextOperatorCode();
        if (!ExecQuiet(q, u"INSERT INTO CZY (CZYBH,CZYXM,BZ,TY) VALUES (?,?,?,?) RETURNING ID"_s,
                       Params{op.czybh} + common) ||
            !q.next()) {
            qWarning().noquote() << "operator refused:" << q.lastError().text();
            op.czybh.clear();
            return false;
        }
        op.id = q.value(0).toInt();
        return true;
    }
    if (!ExecQuiet(q, u"UPDATE CZY SET CZYXM=?,BZ=?,TY=? WHERE ID=?"_s, common + Params{op.id})) {
        qWarning().noquote() << "operator refused:" << q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace

QString NextOperatorCode() { return GetNextCode(u"CZY"_s, u"CZYBH"_s); }

RecordResult CheckOperatorTexts(const OperatorData &op)
{
    return CheckStoredValues(u"CZY"_s, {{u"CZYXM"_s, op.czyxm}, {u"BZ"_s, op.bz}},
                             {{u"CZYXM"_s, ColumnLabel(u"CZY"_s, u"CZYXM"_s)}, {u"BZ"_s, ColumnLabel(u"CZY"_s, u"BZ"_s)}});
}

OperatorSave SaveOperator(OperatorData &op, const QString &password, const QString &confirmation)
{
    if (op.id == kAdministratorId)
        return OperatorSave::Refused;
    op.czyxm = op.czyxm.trimmed();
    if (op.czyxm.isEmpty())
        return OperatorSave::EmptyName;
    if (!CheckOperatorTexts(op).ok)
        return OperatorSave::BadText;
    const QString pw = password.trimmed();
    if (pw != confirmation.trimmed())
        return OperatorSave::Mismatch;

    // Taken after trimming, so a failed save hands back the trimmed name with the old id and code.
    // A new operator thus returns to id 0, and a retry inserts again instead of updating a row
    // that was not kept.
    const OperatorData before = op;
    Transaction t;
    if (!t.ok())
        return OperatorSave::Failed;
    if (!writeOperatorRow(op)) {
        op = before;
        return OperatorSave::Invalid;
    }
    // Empty boxes keep the stored password: the boxes never show a stored one.
    const bool ok = (pw.isEmpty() || StoreOperatorPassword(op.id, pw)) &&
                    ExecSQLText(u"INSERT INTO CZYQX (CZYID,QXID,SY,XZ,XG,SC,DY,SH) "
                                "SELECT ?,QX.ID,QX.SY,QX.XZ,QX.XG,QX.SC,QX.DY,QX.SH FROM QX "
                                "WHERE NOT EXISTS (SELECT 1 FROM CZYQX CQ WHERE CQ.CZYID=? AND CQ.QXID=QX.ID) "
                                "ORDER BY QX.ID"_s,
                                {op.id, op.id});
    // The commit is reached only when the password and rights statements succeeded.
    if (!ok || !t.commit()) {
        op = before;
        return OperatorSave::Failed;
    }
    return OperatorSave::Saved;
}

// One document is enough to decide, so LIMIT 1 ends the search at the first.
int OperatorUsage(int czyId) { return GetSQLRecordCount(u"SELECT ID FROM DJ WHERE ZDRID=? LIMIT 1"_s, {czyId}); }

OperatorDelete DeleteOperator(int czyId)
{
    if (czyId == kAdministratorId)
        return OperatorDelete::Refused;
    Transaction t;
    if (!t.ok())
        return OperatorDelete::Failed;
    // Checked again inside the transaction: a document saved meanwhile keeps its maker.
    const int used = OperatorUsage(czyId);
    if (used < 0)
        return OperatorDelete::Failed;
    if (used > 0)
        return OperatorDelete::InUse;
    // The rights rows go before the operator they refer to. The chain stops at the first failure,
    // so a failed delete is not followed by a commit.
    if (!ExecSQLText(u"DELETE FROM CZYQX WHERE CZYID=?"_s, {czyId}) ||
        !ExecSQLText(u"DELETE FROM CZY WHERE ID=?"_s, {czyId}) || !t.commit())
        return OperatorDelete::Failed;
    return OperatorDelete::Deleted;
}

}  // namespace kalmor
