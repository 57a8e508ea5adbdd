#pragma once

#include <functional>

namespace kestrova {

/// What the delegate hands the update controller when it makes it.
struct UpdateControllerSetup {
    /// Before an update relaunches the application, and when that relaunch is abandoned.
    std::function<void()> willRelaunch;
    std::function<void()> relaunchAbandoned;
};

} // namespace kestrova
