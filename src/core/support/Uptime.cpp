/*
 * Converts seconds to whole nanoseconds without casting an out-of-range double.
 */
#include "core/support/Uptime.hpp"

#include <cmath>
#include <limits>

namespace kestrova {

std::uint64_t nanosecondsIn(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return 0;
    }
    const double nanoseconds = std::round(seconds * 1e9);
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    // As a double, the limit rounds up to 2^64, so every value below it fits the cast.
    return nanoseconds >= static_cast<double>(most) ? most : static_cast<std::uint64_t>(nanoseconds);
}

} // namespace kestrova
