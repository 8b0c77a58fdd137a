#pragma once
// The system clock behind a seam: tests install a fake and never touch the machine's clock.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace sysclock {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Sets the local clock; false with a reason when the system refuses.
    virtual bool setNow(const QDateTime& t, QString* error) = 0;
};

// The real clock; setting goes to the system's time service over D-Bus.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    bool setNow(const QDateTime& t, QString* error) override;
};

Clock& clock();
void setClock(Clock* c);  // nullptr restores the system clock

inline QDateTime now() { return clock().now(); }
inline QDate today() { return clock().now().date(); }
inline bool setNow(const QDateTime& t, QString* error = nullptr) { return clock().setNow(t, error); }

}  // namespace sysclock
