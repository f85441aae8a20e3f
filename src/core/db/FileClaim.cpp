#include "core/db/FileClaim.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef F_OFD_SETLK
#error "the file claim needs open-file-description locks (Linux 3.15 or later)"
#endif

using namespace Qt::StringLiterals;

namespace kalmor {

namespace {

constexpr off_t kFileByte = 0;
constexpr off_t kGateByte = 1;
constexpr off_t kFirstWorkByte = 2;  // Restore, Compaction, Recosting in that order
constexpr int kClaimPollMs = 50;

// The claim of this process: one open description of the side file, so that its locks never
// meet each other (two descriptions of one process would).
struct Claim {
    QString file;
    int fd = -1;
    ClaimMode mode = ClaimMode::None;
    bool gate = false;
    off_t marker = -1;
};
Claim g_claim;

off_t workByte(OtherWork w)
{
    switch (w) {
    case OtherWork::Restore: return kFirstWorkByte;
    case OtherWork::Compaction: return kFirstWorkByte + 1;
    case OtherWork::Recosting: return kFirstWorkByte + 2;
    case OtherWork::Unknown: break;
    }
    return -1;
}

struct flock oneByte(off_t byte, short type)
{
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    fl.l_pid = 0;  // as open-file-description locks want it
    return fl;
}

bool lockByte(off_t byte, short type)
{
    struct flock fl = oneByte(byte, type);
    return ::fcntl(g_claim.fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another process holds the byte (in a way that keeps an exclusive lock out).
bool byteHeldByOther(off_t byte)
{
    struct flock fl = oneByte(byte, F_WRLCK);
    return ::fcntl(g_claim.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool lockBusy(int error) { return error == EAGAIN || error == EACCES; }

OtherWork workOfHolder()
{
    for (OtherWork w : {OtherWork::Restore, OtherWork::Compaction, OtherWork::Recosting})
        if (byteHeldByOther(workByte(w)))
            return w;
    return byteHeldByOther(kGateByte) ? OtherWork::Recosting : OtherWork::Unknown;
}

void closeClaimIfIdle()
{
    if (g_claim.fd < 0 || g_claim.mode != ClaimMode::None || g_claim.gate)
        return;
    ::close(g_claim.fd);  // gives back whatever this description still held
    g_claim = Claim();
}

// The side file of dbFile open (made when missing, with the database file's permissions, so that
// every user who may write the database may claim it).
bool openClaimFile(const QString &dbFile, QString *why)
{
    if (g_claim.fd >= 0 && g_claim.file == dbFile)
        return true;
    if (g_claim.fd >= 0) {
        qWarning().noquote() << "claim on" << g_claim.file << "given up for" << dbFile;
        ::close(g_claim.fd);
        g_claim = Claim();
    }
    const QByteArray path = QFile::encodeName(ClaimFileOf(dbFile));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);  // shared claims only
    if (fd >= 0) {
        // Whoever made it follows the database file's permissions (made before the database,
        // by the set-up, it had the default ones).
        struct stat db{}, own{};
        if (::stat(QFile::encodeName(dbFile).constData(), &db) == 0 && ::fstat(fd, &own) == 0 && own.st_uid == ::geteuid() &&
            (own.st_mode & 0666) != (db.st_mode & 0666))
            ::fchmod(fd, db.st_mode & 0666);
    }
    if (fd < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        qWarning().noquote() << "cannot open" << ClaimFileOf(dbFile) << reason;
        if (why)
            *why = reason;
        return false;
    }
    g_claim.file = dbFile;
    g_claim.fd = fd;
    return true;
}

}  // namespace

QString ClaimFileOf(const QString &dbFile) { return dbFile + u".claim"_s; }

ClaimResult JoinFile(const QString &given, OtherWork *work, QString *why)
{
    const QString dbFile = QFileInfo(given).absoluteFilePath();
    if (g_claim.fd >= 0 && g_claim.file == dbFile && g_claim.mode != ClaimMode::None)
        return ClaimResult::Held;
    if (!openClaimFile(dbFile, why))
        return ClaimResult::Failed;
    OtherWorkWait wait;
    for (;;) {
        if (lockByte(kFileByte, F_RDLCK)) {
            g_claim.mode = ClaimMode::Shared;
            return ClaimResult::Held;
        }
        if (!lockBusy(errno)) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
            closeClaimIfIdle();
            return ClaimResult::Failed;
        }
        const OtherWork w = workOfHolder();
        if (!wait.goOn(w)) {
            if (work)
                *work = w;
            closeClaimIfIdle();
            return ClaimResult::OtherWorks;
        }
        QThread::msleep(kClaimPollMs);
    }
}

bool TakeFileAlone(OtherWork work, int waitMs)
{
    if (g_claim.mode == ClaimMode::Alone)
        return true;
    if (g_claim.mode != ClaimMode::Shared)
        return false;
    const off_t marker = workByte(work);
    if (marker >= 0 && !lockByte(marker, F_WRLCK))
        return false;
    QElapsedTimer clock;
    clock.start();
    // An open description's lock changes from shared to exclusive in one step or not at all: the
    // shared one stays while another process keeps the exclusive one out.
    while (!lockByte(kFileByte, F_WRLCK)) {
        if (!lockBusy(errno) || clock.elapsed() >= waitMs) {
            if (marker >= 0)
                lockByte(marker, F_UNLCK);
            return false;
        }
        QThread::msleep(kClaimPollMs);
    }
    g_claim.mode = ClaimMode::Alone;
    g_claim.marker = marker;
    return true;
}

void ShareFileAgain()
{
    if (g_claim.mode != ClaimMode::Alone)
        return;
    lockByte(kFileByte, F_RDLCK);
    if (g_claim.marker >= 0)
        lockByte(g_claim.marker, F_UNLCK);
    g_claim.marker = -1;
    g_claim.mode = ClaimMode::Shared;
}

void LeaveFile()
{
    if (g_claim.mode == ClaimMode::None)
        return;
    lockByte(kFileByte, F_UNLCK);
    if (g_claim.marker >= 0)
        lockByte(g_claim.marker, F_UNLCK);
    g_claim.marker = -1;
    g_claim.mode = ClaimMode::None;
    closeClaimIfIdle();
}

ClaimMode HeldClaim() { return g_claim.mode; }

QString ClaimedFile() { return g_claim.mode == ClaimMode::None ? QString() : g_claim.file; }

bool EnterStartGate(const QString &given)
{
    const QString dbFile = QFileInfo(given).absoluteFilePath();
    if (g_claim.gate && g_claim.file == dbFile)
        return true;
    if (g_claim.mode != ClaimMode::None && g_claim.file != dbFile)
        LeaveFile();
    if (!openClaimFile(dbFile, nullptr))
        return false;
    OtherWorkWait wait;
    while (!lockByte(kGateByte, F_WRLCK)) {
        if (!lockBusy(errno) || !wait.goOn(OtherWork::Recosting)) {
            closeClaimIfIdle();
            return false;
        }
        QThread::msleep(kClaimPollMs);
    }
    g_claim.gate = true;
    return true;
}

void LeaveStartGate()
{
    if (!g_claim.gate)
        return;
    lockByte(kGateByte, F_UNLCK);
    g_claim.gate = false;
    closeClaimIfIdle();
}

}  // namespace kalmor
