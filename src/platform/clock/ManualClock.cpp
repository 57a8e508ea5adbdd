/*
 * Keeps a wall time and an uptime under one mutex and moves both by the same count of nanoseconds.
 */
#include "platform/clock/ManualClock.hpp"

namespace kestrova::platform {

ManualClock::ManualClock(AbsoluteTime start, Uptime uptimeStart) : now_(start), uptime_(uptimeStart) {}

AbsoluteTime ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Uptime ManualClock::uptime() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}

void ManualClock::sleep(double seconds) {
    advance(seconds);
}

void ManualClock::advance(double seconds) {
    const std::uint64_t nanoseconds = nanosecondsIn(seconds);
    if (nanoseconds == 0) {
        return;
    }
    // One lock covers both updates, but a reader calling `now` and `uptime` in turn may see an
    // advance between them.
    std::lock_guard lock(mutex_);
    now_ = now_ + static_cast<double>(nanoseconds) / 1e9;
    uptime_.nanoseconds += nanoseconds;
}

} // namespace kestrova::platform
