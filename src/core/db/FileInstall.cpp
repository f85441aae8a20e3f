/*
 * Puts a finished file in the place of another, copies files with the failing side told apart, and
 * deletes leftovers. A replacement must be complete and lie in the target's folder before
 * ReplaceFileAtomically is called: its data is flushed, the name switched, then the folder
 * flushed. CopyFileChecked does not sync to disk, so its result is only as durable as a later
 * flush makes it.
 */
#include "core/db/FileInstall.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kalmor {

namespace {

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

const char *const kSidecars[] = {"-wal", "-shm", "-journal"};

}  // namespace

bool ReplaceFileAtomically(const QString &finished, const QString &target)
{
    const QFileInfo from(finished);
    const QFileInfo to(target);
    // A rename cannot cross file systems, and the single folder flush below covers both names only
    // when they share a folder.
    if (!from.isFile() || from.absolutePath() != to.absolutePath())
        return false;
    // The data must reach the disk before the name does, or a power loss could leave the target's
    // name on incomplete content.
    if (!syncPath(from.absoluteFilePath(), false))
        return false;
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    if (std::rename(QFile::encodeName(from.absoluteFilePath()).constData(),
                    QFile::encodeName(to.absoluteFilePath()).constData()) != 0)
        return false;
    syncPath(to.absolutePath(), true);  // the rename is done; a failed folder flush only delays it
    return true;
}

bool RemoveSqliteSidecars(const QString &dbFile)
{
    bool ok = true;
    // A missing sidecar counts as removed, and one failure does not stop the others from being
    // tried.
    for (const char *suffix : kSidecars) {
        const QString f = dbFile + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::remove(f))
            ok = false;
    }
    return ok;
}

void RemoveTemporaryDatabase(const QString &dbFile)
{
    QFile::remove(dbFile);
    RemoveSqliteSidecars(dbFile);
}

// Copies in pieces of up to 1 MiB, so memory use stays flat. An existing target is truncated
// first, and a failure midway leaves the partial target for the caller to remove.
CopyResult CopyFileChecked(const QString &from, const QString &to)
{
    QFile in(from);
    if (!QFileInfo(from).isFile() || !in.open(QIODevice::ReadOnly))
        return CopyResult::SourceFailed;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return CopyResult::TargetFailed;
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return CopyResult::SourceFailed;
        if (out.write(chunk) != chunk.size())
            return CopyResult::TargetFailed;
    }
    if (in.error() != QFileDevice::NoError)
        return CopyResult::SourceFailed;
    // Buffered bytes may fail only when written out here, for instance on a full disk.
    return out.flush() ? CopyResult::Copied : CopyResult::TargetFailed;
}

void RemoveStaleTemporaries(const QString &folder, const QRegularExpression &pattern)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-kStaleTemporarySeconds);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Both tests must hold: a matching file changed since the cutoff stays. The pattern may match
    // anywhere in the name unless it is anchored.
    for (const QFileInfo &f : files)
        if (pattern.match(f.fileName()).hasMatch() && f.lastModified() < before)
            QFile::remove(f.absoluteFilePath());
}

}  // namespace kalmor
