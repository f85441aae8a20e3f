/*
 * Runs SQL script files against a database: a folder is walked for scripts, each is read as UTF-8
 * and cut into batches, and each batch is executed in turn. Failures are counted and logged rather
 * than stopping the run, so the caller must look at the returned ScriptResult.
 */
#include "core/db/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QDebug>
#include <QSqlError>

namespace kalmor {

QStringList ListFilesRecursive(const QString &dir, const QString &ext)
{
    QStringList out;
    QDir d(dir.trimmed());
    if (!d.exists())
        return out;
    // DirsLast puts a folder's own files ahead of those in its subfolders. Names sort as text, so
    // "10.sql" comes before "2.sql".
    const QFileInfoList entries =
        d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo &fi : entries) {
        if (fi.isDir()) {
            out << ListFilesRecursive(fi.absoluteFilePath(), ext);
        } else if (ext == QLatin1String(".*") ||
                   (QLatin1Char('.') + fi.suffix()).compare(ext, Qt::CaseInsensitive) == 0) {
            out << fi.absoluteFilePath();
        }
    }
    return out;
}

QStringList SplitSqlBatches(const QString &text)
{
    QStringList batches;
    QStringList batch;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (t.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            // Two GO lines in a row add no empty batch.
            if (!batch.isEmpty())
                batches << batch.join(QLatin1Char('\n'));
            batch.clear();
            continue;
        }
        batch << line;
    }
    return batches;
}

ScriptResult RunSQLScript(QSqlDatabase db, const QString &fileName)
{
    ScriptResult r;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // The counts stay 0 here, so only this flag tells an unreadable script from an empty one.
        r.readable = false;
        return r;
    }
    const QStringList batches = SplitSqlBatches(QString::fromUtf8(f.readAll()));
    for (const QString &b : batches) {
        ++r.batches;
        QSqlQuery q(db);
        if (!q.exec(b)) {
            ++r.failed;
            qWarning().noquote() << "script batch failed:" << q.lastError().text();
        }
    }
    return r;
}

QString ScriptFolderFor(const QString &appPath, bool postgres)
{
    // Joined without a separator: appPath must end with a slash.
    return appPath + (postgres ? QStringLiteral("Sql/postgresql") : QStringLiteral("Sql/sqlite"));
}

}  // namespace kalmor

namespace kalmor {
ScriptResult RunScriptFolder(QSqlDatabase db, const QString &dir)
{
    ScriptResult total;
    // A folder that does not exist lists no files and gives zero batches with readable still true.
    for (const QString &f : ListFilesRecursive(dir, QStringLiteral(".sql"))) {
        const ScriptResult r = RunSQLScript(db, f);
        total.batches += r.batches;
        total.failed += r.failed;
        total.readable = total.readable && r.readable;
    }
    return total;
}
}  // namespace kalmor
