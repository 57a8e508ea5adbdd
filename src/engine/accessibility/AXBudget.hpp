#pragma once

#include "platform/clock/Clock.hpp"

#include <exception>
#include <functional>

namespace kestrova {

/// The time budget of a run of Accessibility calls. Before each call on an element, the budget
/// rule (`AX::applyBudget`) either sets the element's messaging time-out to the smaller of the time
/// left and `timeout`, or refuses the call once no more than `floor` is left.
struct AXBudget {
    /// Seconds on `now`'s clock after which no further call of the run is made; infinity for a run
    /// bounded only by its per-call time-outs.
    double deadline = 0;
    /// The cap on any single call's messaging time-out, in seconds.
    float timeout = 0;
    /// The least time left with which a call is still made.
    double floor = 0;
    /// The clock: seconds since 2001.
    std::function<double()> now;

    /// The readers of focus, compose windows and menus throw it when the rule refuses a call.
    struct OutOfTime : std::exception {
        const char* what() const noexcept override { return "Accessibility budget spent"; }
    };

    /// A budget on `clock` whose deadline lies `span` seconds from now; the clock must outlive it.
    static AXBudget starting(const platform::Clock& clock, double span, float timeout, double floor);
};

} // namespace kestrova
