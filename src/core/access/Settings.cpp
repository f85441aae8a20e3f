#include "core/access/Settings.h"

#include "core/db/Sql.h"

namespace kalmor {

QString LoadSetting(const QString &name)
{
    if (name.isEmpty())
        return QString();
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
