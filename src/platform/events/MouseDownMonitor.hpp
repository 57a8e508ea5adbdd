#pragma once

// Mouse presses anywhere outside this program's own windows.

#include "platform/dispatch/Subscription.hpp"

#include <functional>

namespace kestrova::platform {

class MouseDownMonitor {
public:
    virtual ~MouseDownMonitor() = default;

    /// Calls `handler` on the main thread for every left, right or other mouse-button press that
    /// goes to another application, until the subscription ends.
    [[nodiscard]] virtual Subscription addGlobalMouseDownMonitor(std::function<void()> handler) = 0;
};

} // namespace kestrova::platform
