#include "core/access/Settings.h"

#include "core/db/MessageHook.h"
#include "core/db/Sql.h"
#include "core/db/StoredValues.h"
#include "core/db/StatementBatch.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

// The name the running action's trip keeps the settings under.
const QString kSettingsRead = QStringLiteral("STSZ");

// The settings read ahead for the running action, each row a name and its value in the order of
// their IDs; nullptr when it read none (or they failed: it then reads each as it needs it, and
// that fails too).
const SqlRows *readAhead()
{
    Trip *trip = RunningTrip();
    return trip ? trip->named(kSettingsRead) : nullptr;
}

// A name's value in the rows read ahead: its first row counts (the lowest ID), as LoadSetting
// reads it.
QString valueIn(const SqlRows &rows, const QString &name)
{
    for (const SqlRows::Row r : rows)
        if (r.value(0).toString() == name)
            return r.value(1).toString();
    return QString();
}

}  // namespace

void ReadSettingsAhead(Trip &trip)
{
    // Every name sorts at or after the empty text: the value is there because a statement sent
    // ahead must take one.
    trip.readAheadNamed(kSettingsRead, QStringLiteral("SELECT SNAME, SVALUE FROM STSZ WHERE SNAME>=? ORDER BY ID"),
                        {QStringLiteral("")});
}

QString LoadSetting(const QString &name)
{
    if (name.isEmpty())
        return QString();
    if (const SqlRows *read = readAhead())
        return valueIn(*read, name);
    // Kept prepared: the store's checks read settings while saving every document.
    return SqlScalar(QStringLiteral("SELECT SVALUE FROM STSZ WHERE SNAME=? ORDER BY ID"), {name}).toString();
}

QStringList LoadSettings(const QStringList &names)
{
    QStringList marks, values;
    Params params;
    for (const QString &n : names) {
        marks << QStringLiteral("?");
        params << n;
        values << QString();
    }
    if (names.isEmpty())
        return values;
    if (const SqlRows *read = readAhead()) {
        for (qsizetype i = 0; i < names.size(); ++i)
            values[i] = valueIn(*read, names.at(i));
        return values;
    }
    // The first row of a name counts, as LoadSetting reads it.
    QList<QSqlRecord> rows = SqlRecords(
        QStringLiteral("SELECT SNAME, SVALUE FROM STSZ WHERE SNAME IN (%1) ORDER BY ID DESC").arg(marks.join(QLatin1Char(','))),
        params);
    for (const QSqlRecord &r : std::as_const(rows)) {
        const qsizetype i = names.indexOf(r.value(0).toString());
        if (i >= 0)
            values[i] = r.value(1).toString();
    }
    return values;
}

bool SaveSetting(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return false;
    // A value longer than its column would be refused by PostgreSQL, and kept by SQLite to fail
    // every restore of its backups.
    if (const QString fault = StoredValueFault(u"STSZ"_s, u"SVALUE"_s, value); !fault.isEmpty()) {
        ShowCoreMessage(FieldFault(name, value, fault));
        return false;
    }
    if (Trip *trip = RunningTrip())
        trip->forgetNamed(kSettingsRead);  // the action reads what it wrote
    return ExecSQLText(QStringLiteral("INSERT INTO STSZ (SNAME,SVALUE) VALUES (?,?) "
                                      "ON CONFLICT (SNAME) DO UPDATE SET SVALUE=excluded.SVALUE"),
                       {name, value});
}

bool SettingBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return !ok || n != 0;
}

int SettingInt(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace kalmor
