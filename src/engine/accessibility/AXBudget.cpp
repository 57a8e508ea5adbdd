/*
 * Starts a time budget whose deadline and later readings come from the same clock.
 */
#include "engine/accessibility/AXBudget.hpp"

namespace kestrova {

AXBudget AXBudget::starting(const platform::Clock& clock, Duration span, Duration timeout, Duration floor) {
    auto now = [&clock] { return clock.now(); };
    return AXBudget{now() + span, timeout, floor, now};
}

} // namespace kestrova
