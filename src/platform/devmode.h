#pragma once
// Developer mode: a debugger is attached to the process.
#include <QByteArray>
#include <functional>

namespace devmode {

// True when the TracerPid line of a /proc/<pid>/status text names a process other than 0.
bool tracerAttached(const QByteArray& statusText);

// Reads /proc/self/status (or asks the probe a test installed).
bool debuggerAttached();

// Replaces the check; an empty function restores /proc/self/status.
void setProbe(std::function<bool()> probe);

}  // namespace devmode
