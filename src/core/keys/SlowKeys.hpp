#pragma once

#include <optional>

namespace kestrova::SlowKeys {

/// The system's Slow Keys delay in seconds: nothing or a non-positive value is no delay, and
/// the delay is capped at five seconds.
double delay(std::optional<int> milliseconds);

} // namespace kestrova::SlowKeys
