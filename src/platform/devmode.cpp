/*
 * Looks for the TracerPid line in the kernel's status text and takes a number other than 0 there
 * as an attached tracer, unless an installed probe answers instead.
 */
#include "platform/devmode.h"

#include <QFile>
#include <QList>

namespace devmode {

namespace {
std::function<bool()>& probe()
{
    static std::function<bool()> p;
    return p;
}
}  // namespace

bool tracerAttached(const QByteArray& statusText)
{
    const QList<QByteArray> lines = statusText.split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("TracerPid:"))
            continue;
        bool ok = false;
        // 10 is the length of "TracerPid:". From "TracerPid:\t0" the trimmed rest is "0", so the
        // answer is false, as it is for a rest that does not parse.
        const qlonglong pid = line.mid(10).trimmed().toLongLong(&ok);
        return ok && pid != 0;
    }
    return false;
}

bool debuggerAttached()
{
    if (probe())
        return probe()();
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return tracerAttached(f.readAll());
}

void setProbe(std::function<bool()> p) { probe() = std::move(p); }

}  // namespace devmode
