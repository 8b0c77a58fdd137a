#pragma once
// Test double of the clock seam: a clock that stands still unless told; setting moves it.
#include <QDateTime>
#include <QString>

#include "platform/clock.h"

namespace sysclock {

class FakeClock : public Clock {
public:
    explicit FakeClock(const QDateTime& start);  // installs itself for its lifetime
    ~FakeClock() override;
    QDateTime now() const override { return now_; }
    bool setNow(const QDateTime& t, QString* error) override;
    void advance(qint64 ms) { now_ = now_.addMSecs(ms); }

    bool refuseSet = false;  // makes setNow fail
    int setCalls = 0;

private:
    QDateTime now_;
    Clock* previous_;
};

}  // namespace sysclock
