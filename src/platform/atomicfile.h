#pragma once
// Whole-file replacement: the new bytes go to a temporary file in the same folder, are flushed
// to the disk and only then renamed over the old file. When any step fails the old file stays
// exactly as it was and the temporary file is removed.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

namespace atomicfile {

class WriteError : public std::runtime_error {
public:
    // what(): "<path>: <the system's reason>".
    WriteError(const QString& path, int errorNumber);
    int errorNumber() const { return errno_; }

private:
    int errno_;
};

// A file written in pieces under a temporary name in its target's folder and put in place by
// commit(); removed when not committed. Every step throws WriteError.
class Writer {
public:
    // newMode: the permissions when the target does not exist yet; an existing target's stay.
    explicit Writer(const QString& target, unsigned newMode = 0644);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    QString tempPath() const { return QFile::decodeName(tmp_); }
    void write(const char* data, qint64 size);
    // Empty again, for a new start of its contents.
    void rewind();
    // Flushed to the disk and closed, not yet in place.
    void finish();
    void commit();

private:
    QString target_;
    QByteArray tmp_;
    int fd_ = -1;
    bool done_ = false;
};

// Replaces path by bytes. Throws WriteError.
void writeWhole(const QString& path, const QByteArray& bytes);

// The temporary files of writeWhole are named path + kTempMarker + six characters.
inline constexpr const char* kTempMarker = ".qmtmp-";
// Removes temporary files that an interrupted writeWhole left in folder; returns how many.
int removeLeftovers(const QString& folder);

}  // namespace atomicfile
