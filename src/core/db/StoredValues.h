#pragma once
#include "core/db/RecordResult.h"
#include "core/db/Schema.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QList>

namespace kalmor {

// Whether a value fits the column it is to be stored in, asked before anything is written and
// answered the same on every engine: PostgreSQL refuses what SQLite keeps (a text longer than its
// column, a number too large for NUMERIC(19,4)) or cuts (a text at a NUL character), and a
// refusal halfway through a save names no field.
//   text columns: at most kTextColumnSize characters, and no control character but tab, line
//                 feed and carriage return;
//   amounts, quantities, prices and rates: finite and below 10^15 (NUMERIC(19,4) keeps 15 digits
//                 before the point);
//   integer columns: within 32 bits.
// Dates and yes/no columns are not looked at. A value of a column the schema does not know, or
// a text in a number column (another check's business), passes.
//
//   const QString fault = StoredValueFault("HP", "HPMC", name);   // "超过255个字符", or empty

constexpr double kLargestStoredNumber = 1e15;  // exclusive

// The characters of a text as the stores count them (SQLite's length(), PostgreSQL's
// VARCHAR(n)): a pair of UTF-16 surrogates (an emoji, a CJK character past U+FFFF) is one, a
// surrogate left alone is one too (it is stored as a replacement character).
qsizetype StoredCharacters(QStringView text);
// The first `count` characters of a text so counted: a pair of surrogates is kept or left whole,
// never cut in two.
QString FirstCharacters(const QString &text, qsizetype count);

// The fault's words, to follow the field's label or a check line's value; empty when it fits.
QString StoredValueFault(const QString &table, const QString &column, const QVariant &value);
// The same for a column of the kind given, its table and column looked up once by the caller.
QString StoredValueFault(ColKind kind, const QVariant &value);

// A value as a message shows it: control characters as their visible pictures (U+2400...), and
// a long text cut to its first 30 characters and "…".
QString ShownValue(const QString &value);
// The same in single quotes (inner ones doubled) and brackets: ['O''Neil'].
QString Bracketed(const QString &value);

// The one way every check names a value that does not fit: "<label>['value']<fault>", as in
// "备注['……']超过255个字符" (the label without its padding blanks). The import's check lines, the
// dialogs, the document store and the other stores all say it so.
QString FieldFault(const QString &label, const QString &value, const QString &fault);
// A value as such a message shows it: a number as its shortest text, anything else as its text.
QString FaultValueText(const QVariant &value);

// What a message calls a column of ours: the caption the windows show it under ("备注" for BZ,
// "条码" for TM); the column's own name for one without a caption.
QString ColumnLabel(const QString &table, const QString &column);

// The check of a record about to be saved (the dialogs' and the stores' own): the first value
// that does not fit, as FieldFault, with the column as the field to focus. The fields are looked
// at in the order given, with the labels given (the dialog's), then the other values under their
// ColumnLabel.
struct LabelledField {
    QString column;
    QString label;
};
RecordResult CheckStoredValues(const QString &table, const QVariantMap &values, const QList<LabelledField> &fields = {});

}  // namespace kalmor
