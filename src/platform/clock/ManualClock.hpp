#pragma once

#include "platform/clock/Clock.hpp"

#include <mutex>

namespace kestrova::platform {

/// A clock for tests that moves only when told: `advance`, or a `sleep`, which returns at once
/// after moving both clocks by the time slept.
class ManualClock final : public Clock {
public:
    ManualClock(AbsoluteTime start, Uptime uptimeStart);

    AbsoluteTime now() const override;
    Uptime uptime() const override;
    void sleep(double seconds) override;

    /// Moves both clocks forward by `seconds`; anything but a finite positive span is ignored.
    void advance(double seconds);

private:
    mutable std::mutex mutex_;
    AbsoluteTime now_;
    Uptime uptime_;
};

} // namespace kestrova::platform
