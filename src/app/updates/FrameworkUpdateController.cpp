/*
 * Passes settings and checks on to the update framework, answers its delegate questions, and holds
 * a downloaded update until the user is away. An offered installer is stored and tested at
 * intervals and on screen lock; once the idle rule agrees, the engine is told to stop, the
 * installer runs and a grace timer waits for the relaunch. If that never comes, the engine is told
 * so and the installer is tried again up to a limit. `stoppedForRelaunch_` pairs each stop with at
 * most one abandonment.
 */
#include "app/updates/FrameworkUpdateController.hpp"

#include "core/updates/UpdateFeed.hpp"
#include "core/updates/UpdatePolicy.hpp"

#include <random>
#include <utility>

namespace kestrova {

std::shared_ptr<FrameworkUpdateController> FrameworkUpdateController::make(Ports ports, const Bundle& bundle,
                                                                           Setup setup) {
    // Two steps, because `weak_from_this` stays empty until a shared pointer owns the object, so
    // `start` could not run inside the constructor. That constructor is private, which rules out
    // `make_shared`.
    std::shared_ptr<FrameworkUpdateController> controller(
        new FrameworkUpdateController(std::move(ports), bundle, std::move(setup)));
    controller->start(bundle);
    return controller;
}

Uuid FrameworkUpdateController::randomUuid() {
    std::random_device entropy;
    std::array<std::uint8_t, 16> bytes{};
    for (std::uint8_t& byte : bytes) {
        // Each draw is wider than a byte; the cast keeps its low eight bits.
        byte = static_cast<std::uint8_t>(entropy());
    }
    return Uuid::random(bytes);
}

// `ports_` is declared before `pendingSince_` and so is initialised first; the clock must be read
// from the member, as the parameter has been moved from.
FrameworkUpdateController::FrameworkUpdateController(Ports ports, const Bundle& bundle, Setup setup)
    : ports_(std::move(ports)), setup_(std::move(setup)), version_(bundle.version), build_(bundle.build),
      pendingSince_(ports_.schedule.uptime()) {
    const auto& defaults = ports_.defaults;
    // A failed save is ignored here, so the identifier may not last beyond this run.
    installID_ = InstallID::current([&defaults](const std::string& key) { return defaults->value(key); },
                                    [&defaults](const std::string& key, const std::string& value) {
                                        (void)defaults->setValue(key, value);
                                    },
                                    ports_.makeUuid);
}

void FrameworkUpdateController::start(const Bundle& bundle) {
    // Set before anything else, since the other methods use `framework_` without a null check.
    framework_ = ports_.makeFramework(*this);
    // The notification cannot be unobserved, so it is observed once and heeded only while an
    // update waits.
    ports_.notifications.observe(
        screenLockedNotification, [weak = weak_from_this()](const std::vector<std::string>&) {
            if (const auto controller = weak.lock(); controller && controller->idleChecksRunning_) {
                controller->checkIdle();
            }
        });
    // Without a configured feed the framework still exists and answers for its settings, but its
    // updater is not started.
    if (UpdateFeed::isConfigured(bundle.feedURL, bundle.publicEDKey)) {
        framework_->startUpdater();
    }
}

bool FrameworkUpdateController::automaticallyDownloadsUpdates() const {
    return framework_->automaticallyDownloadsUpdates();
}

bool FrameworkUpdateController::setAutomaticallyDownloadsUpdates(bool value) {
    return framework_->setAutomaticallyDownloadsUpdates(value);
}

bool FrameworkUpdateController::canCheckForUpdates() const {
    return framework_->canCheckForUpdates();
}

bool FrameworkUpdateController::checksForUpdates() const {
    return framework_->checksForUpdates();
}

void FrameworkUpdateController::checkForUpdates() {
    framework_->checkForUpdates();
}

bool FrameworkUpdateController::receivesBetaUpdates() const {
    const auto& defaults = ports_.defaults;
    // Read from the defaults on every call, so a changed preference counts the next time the
    // framework asks for channels or parameters.
    return UpdatePreferences([&defaults](const std::string& key) { return defaults->value(key); })
        .receivesBetaUpdates;
}

bool FrameworkUpdateController::setReceivesBetaUpdates(bool value) {
    return ports_.defaults->setValue(UpdatePreferences::Key::beta, value);
}

std::set<std::string> FrameworkUpdateController::allowedChannels() const {
    return UpdateChannel::allowedChannels(receivesBetaUpdates());
}

UpdateFrameworkDelegate::FeedParameters FrameworkUpdateController::feedParameters() const {
    return UpdateCheckParameters(installID_, version_, build_, false, receivesBetaUpdates()).feedParameters();
}

bool FrameworkUpdateController::willInstallOnQuit(bool critical, std::function<void()> installNow) {
    // A critical update is declined before anything is stored, so it never waits for an idle
    // moment here.
    if (critical) {
        return false;
    }
    // A newly offered update replaces the one held and starts with its own waiting time and a full
    // set of attempts.
    pendingInstall_ = std::move(installNow);
    pendingSince_ = ports_.schedule.uptime();
    installAttempts_ = 0;
    startIdleChecks();
    return true;
}

void FrameworkUpdateController::updateCycleFinished() {
    forgetPendingInstall();
}

void FrameworkUpdateController::willInstallUpdate() {
    stopForRelaunch();
}

void FrameworkUpdateController::willRelaunchApplication() {
    stopForRelaunch();
}

void FrameworkUpdateController::abortedWithError() {
    forgetPendingInstall();
    // Reports an abandoned relaunch only if a stop was announced; clearing the flag first keeps
    // the grace timer from reporting it again.
    if (stoppedForRelaunch_) {
        stoppedForRelaunch_ = false;
        setup_.relaunchAbandoned();
    }
}

void FrameworkUpdateController::willShowUpdate(bool userInitiated) {
    if (userInitiated) {
        ports_.activation.activateSelf();
    }
}

void FrameworkUpdateController::startIdleChecks() {
    // Cancels the earlier timer, so two chains of ticks never run side by side.
    stopIdleChecks();
    idleChecksRunning_ = true;
    scheduleIdleTick();
}

void FrameworkUpdateController::stopIdleChecks() {
    // Clearing the flag also makes the screen-lock observer ignore its notification.
    idleChecksRunning_ = false;
    idleTimer_.cancel();
}

void FrameworkUpdateController::scheduleIdleTick() {
    idleTimer_ = ports_.schedule.after(IdleInstall::checkEvery, [weak = weak_from_this()] {
        if (const auto controller = weak.lock()) {
            // The next tick is set before the check, because the check may stop the ticks; in the
            // other order, a stopped chain would start again.
            controller->scheduleIdleTick();
            controller->checkIdle();
        }
    });
}

void FrameworkUpdateController::checkIdle() {
    if (!pendingInstall_) {
        stopIdleChecks();
        return;
    }
    // The user may have switched automatic updates off while this one waited.
    if (!framework_->automaticallyDownloadsUpdates()) {
        forgetPendingInstall();
        return;
    }
    // Uptime in seconds since the offer: offered at 100 and checked at 400 gives 300.
    const double waitingFor = ports_.schedule.uptime().seconds() - pendingSince_.seconds();
    if (!IdleInstall::shouldInstall(ports_.session.secondsSinceLastInput(), ports_.session.screenIsLocked(),
                                    ports_.session.ownWindowIsOpen(), waitingFor)) {
        return;
    }
    // No tick or screen lock may start a second installation while this one is under way.
    stopIdleChecks();
    ++installAttempts_;
    stopForRelaunch();
    // Runs a copy, because the framework may call back during the installation, and
    // `forgetPendingInstall` would then destroy the function being executed.
    const std::function<void()> install = pendingInstall_;
    install();
    graceTimer_.cancel();
    graceTimer_ = ports_.schedule.after(IdleInstall::relaunchGrace, [weak = weak_from_this()] {
        if (const auto controller = weak.lock()) {
            controller->relaunchDidNotHappen();
        }
    });
}

void FrameworkUpdateController::relaunchDidNotHappen() {
    graceTimer_ = DelayToken();
    // The flag is already clear if the framework reported an error in the meantime.
    if (stoppedForRelaunch_) {
        stoppedForRelaunch_ = false;
        setup_.relaunchAbandoned();
    }
    // The count rose before the installer ran, so a limit of 2 would allow two runs in all. A
    // retry keeps `pendingSince_`, so the wait still counts from the offer.
    if (pendingInstall_ && installAttempts_ < IdleInstall::attempts) {
        startIdleChecks();
    } else {
        pendingInstall_ = nullptr;
    }
}

void FrameworkUpdateController::stopForRelaunch() {
    // The framework may announce both the installation and the relaunch, and an idle installation
    // comes here first; only the first call reaches the delegate.
    if (stoppedForRelaunch_) {
        return;
    }
    stoppedForRelaunch_ = true;
    setup_.willRelaunch();
}

void FrameworkUpdateController::forgetPendingInstall() {
    // Leaves the grace timer and `stoppedForRelaunch_` alone, so a relaunch already announced can
    // still be reported as abandoned.
    pendingInstall_ = nullptr;
    stopIdleChecks();
}

} // namespace kestrova
