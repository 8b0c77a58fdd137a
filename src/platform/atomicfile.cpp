#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {

QString describe(const QString& path, int e)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e));
}

}  // namespace

WriteError::WriteError(const QString& path, int errorNumber)
    : std::runtime_error(describe(path, errorNumber).toStdString()), errno_(errorNumber)
{
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QByteArray tmp = QFile::encodeName(path + QLatin1String(kTempMarker) + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        throw WriteError(path, errno);
    const auto failed = [&](int e) {
        ::close(fd);
        ::unlink(tmp.constData());
        throw WriteError(path, e);
    };
    // The old file's permissions stay (mkstemp gives 0600).
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0644);
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failed(n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        failed(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        throw WriteError(path, e);
    }
    if (::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        throw WriteError(path, e);
    }
}

int removeLeftovers(const QString& folder)
{
    QDir d(folder);
    int removed = 0;
    const QStringList names =
        d.entryList({QStringLiteral("*") + QLatin1String(kTempMarker) + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString& n : names)
        if (d.remove(n))
            ++removed;
    return removed;
}

}  // namespace atomicfile
