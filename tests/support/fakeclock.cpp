/*
 * Construction remembers the current clock before replacing it; destruction restores it only if
 * this object is still the installed one.
 */
#include "support/fakeclock.h"

namespace sysclock {

FakeClock::FakeClock(const QDateTime& start) : now_(start), previous_(&clock()) { setClock(this); }

FakeClock::~FakeClock()
{
    if (&clock() == this)
        setClock(previous_);
}

bool FakeClock::setNow(const QDateTime& t, QString* error)
{
    // Refused calls count too.
    ++setCalls;
    if (refuseSet) {
        if (error)
            *error = QStringLiteral("refused");
        return false;
    }
    now_ = t;
    return true;
}

}  // namespace sysclock
