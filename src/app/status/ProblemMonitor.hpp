#pragma once

#include "app/status/ProblemMonitorSetup.hpp"
#include "core/reports/SelfCheck.hpp"

namespace kestrova {

/// The problem pill's monitor, as the application delegate uses it.
class ProblemMonitor {
public:
    using Setup = ProblemMonitorSetup;

    virtual ~ProblemMonitor() = default;

    /// Looks at the problems again.
    virtual void update() = 0;
    virtual void start() = 0;
    /// The latest self-check; `update` looks at it.
    virtual void setSelfCheck(const SelfCheckReport& report) = 0;
};

} // namespace kestrova
