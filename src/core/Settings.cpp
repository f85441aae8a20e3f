/*
 * Loads and stores named texts in table STSZ and, without touching the database, turns such texts
 * into flags and whole numbers, so a caller loads first and converts afterwards.
 */
#include "core/Settings.h"

#include "core/Sql.h"

namespace kalmor {

QString LoadSetting(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // Kept prepared: the store's checks read settings while saving every document.
    return SqlScalar(QStringLiteral("SELECT SVALUE FROM STSZ WHERE SNAME=? ORDER BY ID"), {name}).toString();
}

bool SaveSetting(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return false;
    // The upsert relies on a unique key over SNAME.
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
    // Text that is no whole number counts as true: "yes" and an empty text give true, "0" gives
    // false.
    return !ok || n != 0;
}

int SettingInt(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text past the int range also gives 0, such as 3000000000.
    return ok ? n : 0;
}

}  // namespace kalmor
