#pragma once
#include <QDate>
#include <QString>

namespace kalmor {

// Dates are shown and written as yyyy-mm-dd and times as hh:nn:ss throughout the program:
// backup names, the current-month ranges of reports and the dates the import reads rely on it.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("hh:mm:ss");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

inline QString DateText(const QDate &d) { return d.toString(kDateFormat); }

// First and last day of the month of a date, without time.
inline QDate MonthBegin(const QDate &d) { return QDate(d.year(), d.month(), 1); }
inline QDate MonthEnd(const QDate &d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

}  // namespace kalmor
