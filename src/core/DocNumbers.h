#pragma once
// Document numbers (DJBH shown to the user, ZDBH the link key) and row GUIDs.
#include "core/DocTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kalmor {

// The next number for a prefix on a day: prefix + "_" + yyyymmdd + a four-digit serial, the
// serial following the highest stored number of that prefix and day in the field (not the most
// recently inserted row, and whatever date the row carries now). After serial 9999 the count
// carries into the date digits. Prefixes other than two letters always get serial 0001 (the
// opening rows "QCYS"/"QCYUS"). field is "DJBH" or "ZDBH", table "DJ"; dateField is accepted
// for the callers' sake and not used. Empty text when the lookup failed (message shown).
QString CreateOrderNum(const QString &field, const QString &table, const QString &dateField,
                       const QString &prefix, const QDate &day = QDate::currentDate());

// A new identifier "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, upper case).
QString NewGUIDString();

// For a document not stored yet: draws a fresh ZDBH (silently, also into every line) while its
// ZDBH is taken by any DJ or DJL row, and a fresh DJBH while its DJBH is taken, adding
// "已存在单据编号<old>,系统已为你重新生成单据编号：<new>" to notices. A stored document keeps its
// numbers. The money rows follow the header's ZDBH when the store writes them. False when a
// lookup failed, or when the day's 9999 serials of the category are all taken (*exhausted).
bool EnsureUniqueDocNumbers(Document &doc, QStringList *notices = nullptr, const QDate &day = QDate::currentDate(),
                            bool *exhausted = nullptr);

// What the store says when a category has used up the serials of a day.
QString NumbersExhaustedMessage();

// The number k serials further on (a number of another form comes back unchanged).
QString OffsetDocNumber(const QString &number, int k);

// The notice shown when the shown number had to be renewed.
QString RenumberedNotice(const QString &oldNumber, const QString &newNumber);

}  // namespace kalmor
