/*
 * Replaces files by writing a uniquely named temporary beside the target and renaming it over the
 * target. A Writer is constructed, filled by write() and ended by commit(), which calls finish()
 * itself if the caller has not. The descriptor and the done flag tell the destructor what is left
 * to close or unlink. After finish() no more writing or rewinding is possible.
 */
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

Writer::Writer(const QString& target, unsigned newMode) : target_(target)
{
    // The name lies in the target's folder because rename() cannot cross file systems. mkostemp
    // replaces the six X in place, so tmp_ then holds the real name.
    tmp_ = QFile::encodeName(target + QLatin1String(kTempMarker) + QStringLiteral("XXXXXX"));
    fd_ = ::mkostemp(tmp_.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw WriteError(target_, errno);
    // mkstemp gives 0600.
    struct stat old {};
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
    else
        ::fchmod(fd_, mode_t(newMode));
}

Writer::~Writer()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!done_)
        ::unlink(tmp_.constData());
}

void Writer::write(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        // A write may take only part of the data, so the loop goes on from where it stopped; an
        // interrupted call is repeated. A result of 0 sets no errno and is reported as a full
        // disk.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw WriteError(target_, n < 0 ? errno : ENOSPC);
        data += n;
        size -= n;
    }
}

void Writer::rewind()
{
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        throw WriteError(target_, errno);
}

void Writer::finish()
{
    if (::fsync(fd_) != 0)
        throw WriteError(target_, errno);
    const int fd = fd_;
    // Cleared before close(), so that the destructor does not close the same number again when
    // close() fails.
    fd_ = -1;
    if (::close(fd) != 0)
        throw WriteError(target_, errno);
}

void Writer::commit()
{
    if (fd_ >= 0)
        finish();
    if (::rename(tmp_.constData(), QFile::encodeName(target_).constData()) != 0)
        throw WriteError(target_, errno);
    // Set only after the rename succeeded; until then the destructor removes the temporary file.
    done_ = true;
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    Writer out(path);
    out.write(bytes.constData(), bytes.size());
    out.commit();
}

// The temporary file of a Writer still at work matches the pattern too, so call this only while
// none is active in the folder.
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
