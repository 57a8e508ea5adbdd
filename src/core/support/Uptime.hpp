#pragma once

#include <compare>
#include <cstdint>

namespace kestrova {

/// A point on the uptime clock, in nanoseconds since the system started: it never jumps with the
/// wall clock, so key-event ages and the key gate's waits are measured on it. Kept apart from
/// `AbsoluteTime` so that the two clocks cannot be mixed by accident.
struct Uptime {
    std::uint64_t nanoseconds = 0;

    constexpr double seconds() const { return static_cast<double>(nanoseconds) / 1e9; }

    auto operator<=>(const Uptime&) const = default;
};

/// Whole nanoseconds in a span of `seconds`, rounded to the nearest and capped at the largest
/// count; a span that is not finite and positive gives 0.
std::uint64_t nanosecondsIn(double seconds);

} // namespace kestrova
