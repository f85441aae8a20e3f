#pragma once
#include "core/db/Schema.h"
#include "core/db/Sql.h"

#include <QVariantMap>

namespace kalmor {

// A value as it is bound for a column of that kind: amounts rounded to the stored scale, yes/no
// as 1/0, empty texts of number and date columns as typed nulls (which both engines accept).
QVariant BindableValue(ColKind kind, const QVariant &value);

// Writes one row of a master table from column -> value pairs: an INSERT ... RETURNING ID when
// id is 0, else an UPDATE of that row. Only columns of the table are written (ID never); amounts
// are rounded to the stored scale and yes/no values stored as 1/0; empty texts of number and
// date columns become NULL. Quiet: the caller turns a refusal into its own message. Returns the
// row's ID, or -1 when the database refused the statement or the row to update is gone.
qint64 WriteRow(const QString &table, qint64 id, const QVariantMap &values);

// True when the statement (a SELECT) returns at least one row; ok false when it failed, after
// the SQL helper's message.
bool AnyRow(const QString &sql, const Params &params, bool *ok);

// The in-use test of a delete: true when any statement returns a row; each "?" of a statement
// binds `id`. ok false when a statement failed (its message already shown).
bool AnyUse(const QStringList &statements, qint64 id, bool *ok);

// Does another row of `table` (not `exceptId`) hold `value` in `column`? Optional key column
// narrows the test (partner codes per kind). ok false when the statement failed.
bool ValueTaken(const QString &table, const QString &column, const QVariant &value, qint64 exceptId,
                const QString &keyField, const QVariant &keyValue, bool *ok);

}  // namespace kalmor
