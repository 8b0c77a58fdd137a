#pragma once
// Whole-file replacement: the new bytes go to a temporary file in the same folder, are flushed
// to the disk and only then renamed over the old file. When any step fails the old file stays
// exactly as it was and the temporary file is removed.
#include <QByteArray>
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

// Replaces path by bytes. Throws WriteError.
void writeWhole(const QString& path, const QByteArray& bytes);

// The temporary files of writeWhole are named path + kTempMarker + six characters.
inline constexpr const char* kTempMarker = ".qmtmp-";
// Removes temporary files that an interrupted writeWhole left in folder; returns how many.
int removeLeftovers(const QString& folder);

}  // namespace atomicfile
