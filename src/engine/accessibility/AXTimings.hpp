#pragma once

// The spans every Accessibility read of Mail shares, named once.

#include "core/support/Duration.hpp"

namespace kestrova::AXTimings {

/// Time left at or below which a run of calls starts no further call.
inline constexpr Duration callFloor = Duration::seconds(0.005);
/// The messaging time-out of one read.
inline constexpr Duration readTimeout = Duration::seconds(0.5);
/// The messaging time-out of a press: Mail may answer it only once the action is done.
inline constexpr Duration pressTimeout = Duration::seconds(2);

} // namespace kestrova::AXTimings
