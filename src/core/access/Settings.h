#pragma once
#include <QString>
#include <QStringList>

namespace kalmor {

// System settings are name/value texts in STSZ.
QString LoadSetting(const QString &name);
// Several at once, in one statement: each name's value, as LoadSetting gives it.
QStringList LoadSettings(const QStringList &names);
// Inserts or replaces the value (an upsert on the unique SNAME). Empty name: false. A value that
// does not fit its column is refused, said as "<name>['value']<fault>": false.
bool SaveSetting(const QString &name, const QString &value);

// The running action (a document's save, audit ...) will read settings: every setting is read
// once, with the action's next trip to the database, and what it reads of them while the trip
// lasts comes from that read.
class Trip;
void ReadSettingsAhead(Trip &trip);

// Reading rules: a boolean is off only for "0" or "false"; any other integer, "true", an empty
// or unreadable text reads on. The tax rate is an integer, 0 when empty or not an integer.
bool SettingBool(const QString &text);
int SettingInt(const QString &text);

inline bool LoadBoolSetting(const QString &name) { return SettingBool(LoadSetting(name)); }
inline int LoadIntSetting(const QString &name) { return SettingInt(LoadSetting(name)); }

inline QString BoolSettingText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }

}  // namespace kalmor
