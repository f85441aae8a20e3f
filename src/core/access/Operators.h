#pragma once
#include "core/db/RecordResult.h"

#include <QString>

namespace kalmor {

// One operator as the operators window edits him. id 0 is a new operator.
struct OperatorData {
    int id = 0;
    QString czybh;
    QString czyxm;
    QString bz;
    bool ty = false;
};

enum class OperatorSave { Saved, EmptyName, Mismatch, BadText, Refused, Invalid, Failed };

// The name and remark against their columns: the first that does not fit, as
// "<label>['value']<fault>" with its column (CZYXM or BZ) as the field; ok when both fit.
RecordResult CheckOperatorTexts(const OperatorData &op);

// Saves an operator and gives him a rights row, with the catalogue's default flags, for every
// catalogue row he lacks, all in one transaction. Passwords are compared and stored trimmed;
// when both boxes are empty the stored password stays as it is (a new operator then has the
// empty password). A name or remark that does not fit its column: BadText (CheckOperatorTexts
// says which). Operator 1 is never changed here. On Saved, op.id and op.czybh hold the
// stored values. Invalid: the row itself was refused by the database (no message shown);
// Failed: a later statement failed after its own message.
OperatorSave SaveOperator(OperatorData &op, const QString &password, const QString &confirmation);

// Whether the operator made any document (such an operator cannot be deleted): 1 yes, 0 no,
// -1 when the statement failed (after its message).
int OperatorUsage(int czyId);

enum class OperatorDelete { Deleted, InUse, Refused, Failed };

// Deletes an operator with his rights rows in one transaction; refused for operator 1 and for
// an operator who made documents.
OperatorDelete DeleteOperator(int czyId);

// The next five-digit operator code ("00001" upward), skipping codes of another form.
QString NextOperatorCode();

}  // namespace kalmor
