/*
 * Gives callers one shared clock: the one installed with setClock(), or else a system clock built
 * on first use. The system clock reads local time through Qt and sets it by running busctl.
 */
#include "platform/clock.h"

#include <QProcess>

namespace sysclock {

namespace {
// Not owned: an installed clock must outlive its use, and setClock(nullptr) brings the system
// clock back.
Clock* g_clock = nullptr;
SystemClock& systemClock()
{
    static SystemClock c;
    return c;
}
}  // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

bool SystemClock::setNow(const QDateTime& t, QString* error)
{
    // systemd-timedated SetTime(usec_utc, relative=false, interactive=true).
    QProcess p;
    const qint64 usec = t.toMSecsSinceEpoch() * 1000;
    p.start(QStringLiteral("busctl"),
            {QStringLiteral("call"), QStringLiteral("--allow-interactive-authorization=yes"),
             QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
             QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"), QStringLiteral("xbb"),
             QString::number(usec), QStringLiteral("false"), QStringLiteral("true")});
    // Blocks the caller for up to 60 seconds; a failed start, a timeout, a crash and a non-zero
    // exit code all count as failure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) {
            QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            if (why.isEmpty())
                why = p.errorString();
            *error = why;
        }
        return false;
    }
    return true;
}

Clock& clock() { return g_clock ? *g_clock : systemClock(); }
void setClock(Clock* c) { g_clock = c; }

}  // namespace sysclock
