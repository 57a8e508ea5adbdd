/*
 * Moves and stops a timer by handing over its stop function, leaving the source empty so that only
 * one object can stop the timer.
 */
#include "platform/dispatch/RepeatingTimer.hpp"

#include <utility>

namespace kestrova::platform {

RepeatingTimer::RepeatingTimer(RepeatingTimer&& other) noexcept
    : invalidate_(std::exchange(other.invalidate_, {})) {}

RepeatingTimer& RepeatingTimer::operator=(RepeatingTimer&& other) noexcept {
    if (this != &other) {
        // The timer held so far is stopped first; overwriting its function would leave it ticking.
        invalidate();
        invalidate_ = std::exchange(other.invalidate_, {});
    }
    return *this;
}

void RepeatingTimer::invalidate() {
    if (auto invalidate = std::exchange(invalidate_, {})) {
        invalidate();
    }
}

} // namespace kestrova::platform
