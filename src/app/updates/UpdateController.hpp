#pragma once

#include "app/updates/UpdateControllerSetup.hpp"

namespace kestrova {

/// The application's side of the update framework. The delegate makes it and hands it on to
/// onboarding, the Settings model and the status menu, which reach the framework through it.
class UpdateController {
public:
    using Setup = UpdateControllerSetup;

    virtual ~UpdateController() = default;

    /// The updater's setting for downloading and installing updates on its own.
    virtual bool automaticallyDownloadsUpdates() const = 0;
    /// False when the setting could not be saved; it then stays as it was.
    virtual bool setAutomaticallyDownloadsUpdates(bool value) = 0;
    /// Whether the updater can start a check now.
    virtual bool canCheckForUpdates() const = 0;
    /// Whether the updater looks for updates at all, on its own or when asked.
    virtual bool checksForUpdates() const = 0;
    /// A check the user asked for; the framework's own windows take over from there.
    virtual void checkForUpdates() = 0;
    /// The beta preference, kept in the controller's user defaults.
    virtual bool receivesBetaUpdates() const = 0;
    /// False when the preference could not be saved; it then stays as it was.
    virtual bool setReceivesBetaUpdates(bool value) = 0;
};

} // namespace kestrova
