#pragma once
#include <QString>

namespace kalmor {

// Master codes are texts; the ones the program hands out are five ASCII digits, "00001" upward.
// Only codes of exactly five ASCII digits take part in the count: "A0001", "123", "1.5e2" and
// " 0001" are left alone, so a code the user typed by hand never stops anyone from adding.
//
// GetNextCode("CK", "CKBH") is the highest such code of the table plus one, padded with zeros
// to five digits ("00001" on an empty table; above 99999 all digits are kept).
// GetNextCodeWhere("WLDW", "DWBH", "DWLB", 2) does the same over the rows whose key column
// holds the key value (partner codes per kind, subject codes per subject kind).
// Table and column names must be our own constants. An empty string means the statement
// failed; the SQL helper has already reported it and the caller abandons its action.
QString GetNextCode(const QString &table, const QString &field);
QString GetNextCodeWhere(const QString &table, const QString &codeField, const QString &keyField, qint64 keyValue);

// True for exactly five ASCII digits.
bool IsFiveDigitCode(const QString &code);

}  // namespace kalmor
