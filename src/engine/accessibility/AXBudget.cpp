#include "engine/accessibility/AXBudget.hpp"

namespace kestrova {

AXBudget AXBudget::starting(const platform::Clock& clock, double span, float timeout, double floor) {
    auto now = [&clock] { return clock.now().secondsSince2001; };
    return AXBudget{now() + span, timeout, floor, now};
}

} // namespace kestrova
