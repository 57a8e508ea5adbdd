#pragma once

// The clock port: every wait and every deadline of the system takes its time from here.

#include "core/support/AbsoluteTime.hpp"
#include "core/support/Uptime.hpp"

namespace kestrova::platform {

// The clock's points live in core, which reasons about them without reading a clock.
using kestrova::AbsoluteTime;
using kestrova::nanosecondsIn;
using kestrova::Uptime;

class Clock {
public:
    virtual ~Clock() = default;

    /// The wall clock, for budgets and deadlines.
    virtual AbsoluteTime now() const = 0;
    /// The uptime clock, for event ages and the key gate.
    virtual Uptime uptime() const = 0;
    /// Blocks the caller for `seconds`. Zero, negative, infinite or not-a-number returns at once: no
    /// caller may block for ever.
    virtual void sleep(double seconds) = 0;

    /// Today's date on the wall clock, in seconds since 1970.
    double wallDate() const { return now().secondsSince1970(); }
};

} // namespace kestrova::platform
