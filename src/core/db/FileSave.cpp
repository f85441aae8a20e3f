#include "core/db/FileSave.h"

#include "core/db/FileInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kalmor {

namespace {

SaveFailureInjector g_injector;

// What saves that were killed halfway left beside files of the target's kind ("XSD.html.k3J9aB",
// "XSD.html.bak.new"): the temporary names below.
void removeLeftovers(const QFileInfo &target)
{
    const QString suffix = target.suffix();
    if (suffix.isEmpty())
        return;
    const QRegularExpression leftover(QStringLiteral("^.+\\.%1\\.([A-Za-z0-9]{6}|bak\\.new)$")
                                          .arg(QRegularExpression::escape(suffix)));
    RemoveStaleTemporaries(target.absolutePath(), leftover);
}

}  // namespace

void SetSaveFailureInjector(SaveFailureInjector f) { g_injector = std::move(f); }

bool SaveFileWithBackup(const QString &target, const QByteArray &data)
{
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    removeLeftovers(info);
    QTemporaryFile tmp(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!tmp.open() || tmp.write(data) != data.size() || !tmp.flush())
        return false;
    tmp.close();
    // A temporary file is private to its maker; the template keeps the rights it had.
    tmp.setPermissions(info.exists() ? QFile::permissions(info.absoluteFilePath())
                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (info.exists()) {
        // The previous text stays at hand; a failed copy leaves the old backup and stops the
        // save, so the only copy of the old text is never the one being replaced.
        const QString backup = info.absoluteFilePath() + QStringLiteral(".bak");
        const QString fresh = backup + QStringLiteral(".new");
        QFile::remove(fresh);
        if (!QFile::copy(info.absoluteFilePath(), fresh) || !ReplaceFileAtomically(fresh, backup)) {
            QFile::remove(fresh);
            return false;
        }
    }
    if (g_injector && g_injector(tmp.fileName()))
        return false;
    if (!ReplaceFileAtomically(tmp.fileName(), info.absoluteFilePath()))
        return false;
    tmp.setAutoRemove(false);  // it is the target now
    return true;
}

}  // namespace kalmor
