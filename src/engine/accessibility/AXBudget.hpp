#pragma once

#include "platform/clock/Clock.hpp"

#include <exception>
#include <functional>

namespace kestrova {

/// The time budget of a run of Accessibility calls. Before each call on an element, the budget
/// rule (`AX::applyBudget`) either sets the element's messaging time-out to the smaller of the time
/// left and `timeout`, or refuses the call once no more than `floor` is left.
struct AXBudget {
    /// The time on `now`'s clock after which no further call of the run is made; never for a run
    /// bounded only by its per-call time-outs.
    AbsoluteTime deadline;
    /// The cap on any single call's messaging time-out.
    Duration timeout;
    /// The least time left with which a call is still made.
    Duration floor;
    /// The wall clock.
    std::function<AbsoluteTime()> now;

    /// The readers of focus, compose windows and menus throw it when the rule refuses a call.
    struct OutOfTime : std::exception {
        const char* what() const noexcept override { return "Accessibility budget spent"; }
    };

    /// A budget on `clock` whose deadline lies `span` from now; the clock must outlive it.
    static AXBudget starting(const platform::Clock& clock, Duration span, Duration timeout, Duration floor);
};

} // namespace kestrova
