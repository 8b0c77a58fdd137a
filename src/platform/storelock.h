#pragma once
// The lock that keeps a second program off a store folder: a lock file held with the system's
// file lock for as long as its holder lives, so it goes with the process however that ends.
#include <QString>

namespace platform {

class StoreLock {
public:
    enum class Result {
        Held,        // this object holds the lock
        HeldByOther, // another holder has it
        Failed,      // the lock file could not be opened; why() says why
    };

    StoreLock() = default;
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Creates the file when missing and takes the lock without waiting.
    Result acquire(const QString& lockFile);
    void release();
    bool held() const { return fd_ >= 0; }
    QString why() const { return why_; }

private:
    int fd_ = -1;
    QString why_;
};

}  // namespace platform
