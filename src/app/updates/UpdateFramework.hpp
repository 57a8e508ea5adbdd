#pragma once

// The update framework as the controller uses it: an updater that is started or left idle, its
// automatic-install setting and user-initiated checks; and the questions and reports it sends
// its delegate. The framework itself fetches the feed, checks each update's signature, shows
// its own windows and installs.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

class UpdateFrameworkDelegate {
public:
    using FeedParameters = std::vector<std::map<std::string, std::string>>;

    virtual ~UpdateFrameworkDelegate() = default;

    virtual std::set<std::string> allowedChannels() const = 0;
    virtual FeedParameters feedParameters() const = 0;
    /// A downloaded update will be installed when the application quits; `installNow` installs
    /// it at once. True when the delegate takes the update over.
    virtual bool willInstallOnQuit(bool critical, std::function<void()> installNow) = 0;
    virtual void updateCycleFinished() = 0;
    virtual void willInstallUpdate() = 0;
    virtual void willRelaunchApplication() = 0;
    virtual void abortedWithError() = 0;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    virtual bool showsScheduledUpdateItself(bool immediateFocus) const = 0;
    virtual void willShowUpdate(bool userInitiated) = 0;
};

class UpdateFramework {
public:
    virtual ~UpdateFramework() = default;

    /// Starts automatic checks and downloads; an updater never started does nothing.
    virtual void startUpdater() = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    /// False when the setting could not be saved; it then stays as it was.
    virtual bool setAutomaticallyDownloadsUpdates(bool value) = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    /// Whether it looks for updates at all, on its own or when asked.
    virtual bool checksForUpdates() const = 0;
};

} // namespace kestrova
