#pragma once

#include <functional>

namespace kestrova {

/// The update controller. The delegate only makes it and hands it on to onboarding, the Settings
/// model and the status menu.
class UpdateController {
public:
    /// What the delegate hands the controller when it makes it.
    struct Setup {
        /// Before an update relaunches the application, and when that relaunch is abandoned.
        std::function<void()> willRelaunch;
        std::function<void()> relaunchAbandoned;
    };

    virtual ~UpdateController() = default;
};

} // namespace kestrova
