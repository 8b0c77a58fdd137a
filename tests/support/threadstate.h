#pragma once
// What another thread of this process is doing, read from /proc: lets a test wait until a thread
// is blocked on a lock instead of sleeping and hoping.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>
#include <functional>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace threadstate {

inline pid_t currentTid()
{
    return pid_t(::syscall(SYS_gettid));
}

// The threads of this process now.
inline QSet<pid_t> threads()
{
    QSet<pid_t> ids;
    for (const QString& n : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(pid_t(n.toInt()));
    return ids;
}

// True while the thread waits in a futex (a mutex or a condition variable).
inline bool inFutex(pid_t tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.readAll().split(' ').value(0).trimmed().toLong() == SYS_futex;
}

// Waits until the thread waits in a futex (true) or until stop() holds (false).
inline bool waitUntilInFutex(pid_t tid, const std::function<bool()>& stop)
{
    for (;;) {
        if (inFutex(tid))
            return true;
        if (stop())
            return false;
        QThread::yieldCurrentThread();
    }
}

}  // namespace threadstate
