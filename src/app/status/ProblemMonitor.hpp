#pragma once

#include "core/reports/SelfCheck.hpp"

#include <functional>

namespace kestrova {

/// The problem pill's monitor, as the application delegate uses it.
class ProblemMonitor {
public:
    /// What the delegate hands the monitor when it makes it.
    struct Setup {
        std::function<bool()> onboardingFinished;
        std::function<void()> openAccessibilitySheet;
        std::function<void()> accessibilityRegained;
        /// The trust when the monitor is made.
        bool wasTrusted = false;
    };

    virtual ~ProblemMonitor() = default;

    /// Looks at the problems again.
    virtual void update() = 0;
    virtual void start() = 0;
    /// The latest self-check; `update` looks at it.
    virtual void setSelfCheck(const SelfCheckReport& report) = 0;
};

} // namespace kestrova
