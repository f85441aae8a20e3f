#pragma once
#include <QString>
#include <QVariant>

namespace kalmor::ui {

// Number formats of grid cells and footers, written the way the column descriptions give them:
//   "#,##0.00"       thousands separators, two decimals
//   ",0.00;-,0.00"   the same, with an explicit section for negative values
//   "0"              whole number, no separators
//   "0.####"         up to four decimals, trailing zeros dropped
// Sections are separated by ";" (positive;negative;zero). A "," anywhere in the integer part turns
// thousands separators on; "0" is a required digit, "#" an optional one; any other character is
// copied. Rounding is half away from zero, as the stored values are.
QString FormatFloat(const QString &format, double value);

// A cell value shown with a format: numbers through FormatFloat, dates as yyyy-MM-dd, null empty.
QString FormatCell(const QVariant &value, const QString &format);

// Formats used throughout the program.
inline const QString kMoneyFormat = QStringLiteral("#,##0.00");
inline const QString kSignedMoneyFormat = QStringLiteral(",0.00;-,0.00");
inline const QString kWholeFormat = QStringLiteral("0");

}  // namespace kalmor::ui
