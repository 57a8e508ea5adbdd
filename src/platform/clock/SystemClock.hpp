#pragma once

#include "platform/clock/Clock.hpp"

namespace kestrova::platform {

/// The machine's clocks: the real-time clock, the monotonic clock (which, like the uptime clock it
/// stands for, does not count time spent suspended) and a real sleep.
class SystemClock final : public Clock {
public:
    AbsoluteTime now() const override;
    Uptime uptime() const override;
    void sleep(double seconds) override;
};

} // namespace kestrova::platform
