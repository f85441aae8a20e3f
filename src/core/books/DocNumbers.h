#pragma once
// Document numbers (DJBH shown to the user, ZDBH the link key) and row GUIDs.
#include "core/db/DocTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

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

// The numbers a new document is stored under, drawn as the store writes it (after its checks
// passed, so a refused save uses up nothing). On PostgreSQL both come from the numbering
// counter, taken on the numbering connection (NumbersConnection) so that no workstation waits on
// another's open action for a number: per field and stem (prefix and day) the next serial is
// the counter's next, or the number the window showed when that is higher; where the day's
// counter starts, and when a number it gave was found taken (keepTyped false), the highest stored
// number's next counts too. A number is never handed out twice, and numbers a rolled-back save
// took are skipped.
// The stem is the shown number's (today's when it shows none). A number of another form (typed
// by hand) stands as it is unless keepTyped is false (it was found taken). On SQLite, whose
// writer is alone, EnsureUniqueDocNumbers. A changed DJBH adds the RenumberedNotice. False when
// the numbers could not be drawn (message shown) or the day's 9999 serials are used up
// (*exhausted, no message).
// With `ahead`, the counter's answer drawn while the action made its first trip is taken, when it
// was drawn for these numbers and day (otherwise it is given back and the counter asked now).
class NumbersAhead;
bool DrawDocNumbers(Document &doc, QStringList *notices, const QDate &day = QDate::currentDate(),
                    bool *exhausted = nullptr, bool keepTyped = true, NumbersAhead *ahead = nullptr);

// A new document's numbers asked of the counter as its save begins, on the numbering connection
// (NumbersTrip), so that the answer comes while the action's first trip is on its way instead of
// in a trip after it; DrawDocNumbers takes them once the checks passed. Numbers drawn and never
// taken (the save refused, or failed before) are given back as this goes, where no other
// workstation drew after them: a refused save still uses up nothing, unless another workstation
// drew meanwhile (then its numbers are skipped, as a failed save's are). Nothing on SQLite, nor
// when both numbers were typed in another form.
struct CounterAsk;
class NumbersTrip;
class NumbersAhead {
public:
    explicit NumbersAhead(const Document &doc, const QDate &day = QDate::currentDate());
    ~NumbersAhead();
    NumbersAhead(const NumbersAhead &) = delete;
    NumbersAhead &operator=(const NumbersAhead &) = delete;

    bool answers(const CounterAsk &ask) const;
    // The serials the counter gave; false after the failure's message.
    bool take(int &serialZ, int &serialD);
    void giveBack();

private:
    std::unique_ptr<CounterAsk> m_ask;
    std::unique_ptr<NumbersTrip> m_trip;
};

// What the store says when a category has used up the serials of a day.
QString NumbersExhaustedMessage();

// What the store says when it could not find a free number after many tries.
QString NumberingFailedMessage();

// The number k serials further on (a number of another form comes back unchanged).
QString OffsetDocNumber(const QString &number, int k);

// The notice shown when the shown number had to be renewed.
QString RenumberedNotice(const QString &oldNumber, const QString &newNumber);

}  // namespace kalmor
