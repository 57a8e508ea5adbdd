#pragma once

#include <functional>

namespace kestrova {

/// What the delegate hands the problem monitor when it makes it.
struct ProblemMonitorSetup {
    std::function<bool()> onboardingFinished;
    std::function<void()> openAccessibilitySheet;
    std::function<void()> accessibilityRegained;
    /// The trust when the monitor is made.
    bool wasTrusted = false;
};

} // namespace kestrova
