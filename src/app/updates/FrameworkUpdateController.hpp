#pragma once

// The update controller over an update framework. Besides answering the framework, it stops the
// Mail engine before an update relaunches the application (and starts it again when the relaunch
// never comes), and installs a downloaded update as soon as the user is away instead of waiting
// for the user to quit.

#include "app/ports/Activation.hpp"
#include "app/ports/DistributedNotificationCenter.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/updates/UpdateController.hpp"
#include "app/updates/UpdateFramework.hpp"
#include "core/updates/InstallID.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class FrameworkUpdateController final : public UpdateController,
                                        public UpdateFrameworkDelegate,
                                        public std::enable_shared_from_this<FrameworkUpdateController> {
public:
    inline static const std::string screenLockedNotification = "com.apple.screenIsLocked";

    /// What the login session and the application's windows tell the idle check.
    struct SessionFacts {
        std::function<double()> secondsSinceLastInput;
        std::function<bool()> screenIsLocked;
        /// A modal window, or a visible titled window or key panel of this application.
        std::function<bool()> ownWindowIsOpen;
    };

    struct Ports {
        std::shared_ptr<platform::UserDefaults> defaults;
        MainSchedule& schedule;
        DistributedNotificationCenter& notifications;
        Activation& activation;
        SessionFacts session;
        InstallID::Make makeUuid;
        /// Makes the framework with its delegate.
        std::function<std::unique_ptr<UpdateFramework>(UpdateFrameworkDelegate& delegate)> makeFramework;
    };

    /// The bundle's version and build, and the feed's address and key, each possibly missing.
    struct Bundle {
        std::string version;
        std::string build;
        std::optional<std::string> feedURL;
        std::optional<std::string> publicEDKey;
    };

    static std::shared_ptr<FrameworkUpdateController> make(Ports ports, const Bundle& bundle, Setup setup);
    /// A fresh random identifier from the system's entropy.
    static Uuid randomUuid();

    const std::string& installID() const { return installID_; }

    bool automaticallyDownloadsUpdates() const override;
    bool setAutomaticallyDownloadsUpdates(bool value) override;
    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    bool checksForUpdates() const override;
    bool receivesBetaUpdates() const override;
    bool setReceivesBetaUpdates(bool value) override;

    std::set<std::string> allowedChannels() const override;
    FeedParameters feedParameters() const override;
    bool willInstallOnQuit(bool critical, std::function<void()> installNow) override;
    void updateCycleFinished() override;
    void willInstallUpdate() override;
    void willRelaunchApplication() override;
    void abortedWithError() override;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool showsScheduledUpdateItself(bool) const override { return true; }
    void willShowUpdate(bool userInitiated) override;

private:
    FrameworkUpdateController(Ports ports, const Bundle& bundle, Setup setup);

    void start(const Bundle& bundle);
    void startIdleChecks();
    void stopIdleChecks();
    void scheduleIdleTick();
    void checkIdle();
    void relaunchDidNotHappen();
    void stopForRelaunch();
    void forgetPendingInstall();

    Ports ports_;
    Setup setup_;
    std::string installID_;
    std::string version_;
    std::string build_;
    bool stoppedForRelaunch_ = false;
    std::unique_ptr<UpdateFramework> framework_;
    std::function<void()> pendingInstall_;
    Uptime pendingSince_;
    int installAttempts_ = 0;
    bool idleChecksRunning_ = false;
    DelayToken idleTimer_;
    DelayToken graceTimer_;
};

} // namespace kestrova
