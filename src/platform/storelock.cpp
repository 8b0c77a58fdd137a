/*
 * Takes an exclusive flock on a lock file and keeps its descriptor open while the lock is held;
 * release leaves the file on disk.
 */
#include "platform/storelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

StoreLock::~StoreLock() { release(); }

StoreLock::Result StoreLock::acquire(const QString& lockFile)
{
    // Must come first: flock treats a second open of the file as another holder, even within one
    // process.
    release();
    why_.clear();
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why_ = lockFile + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Saved because close may change errno.
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK)
            return Result::HeldByOther;
        why_ = lockFile + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e));
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Held;
}

void StoreLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);  // closing the last descriptor drops the lock
        fd_ = -1;
    }
}

}  // namespace platform
