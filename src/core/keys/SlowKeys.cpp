/*
 * Converts milliseconds to seconds in floating point: 250 gives 0.25, while 8000 is cut to 5.
 */
#include "core/keys/SlowKeys.hpp"

#include <algorithm>

namespace kestrova::SlowKeys {

namespace {
constexpr double longestDelay = 5.0;
}

double delay(std::optional<int> milliseconds) {
    if (!milliseconds || *milliseconds <= 0) {
        return 0;
    }
    return std::min(*milliseconds / 1000.0, longestDelay);
}

} // namespace kestrova::SlowKeys
