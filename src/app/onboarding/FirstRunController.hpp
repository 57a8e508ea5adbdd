#pragma once

// Runs the first-run sequence and the later requests for Accessibility: the offer to move into the
// Applications folder, the welcome window, the Accessibility window with its grant poll every
// second, the tour on the coach card over Mail moved on by the Commands the user runs, and the
// start-at-login question; each finished step is stored. The order of the steps is the onboarding
// model's; this only carries each out and answers what the user does. Main thread only; every
// callback it hands out holds it weakly.

#include "app/onboarding/CoachCardPanel.hpp"
#include "app/onboarding/CoachContent.hpp"
#include "app/onboarding/OnboardingController.hpp"
#include "app/onboarding/OnboardingWindows.hpp"
#include "app/panels/KeyboardElsewhere.hpp"
#include "app/ports/Activation.hpp"
#include "app/ports/Alerts.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/settings/SettingsWriteAlert.hpp"
#include "app/updates/UpdateController.hpp"
#include "core/onboarding/OnboardingStep.hpp"
#include "core/onboarding/TourStep.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/log/SystemLog.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

class FirstRunController final : public OnboardingController,
                                 public std::enable_shared_from_this<FirstRunController> {
    struct Passkey {};

public:
    static constexpr double grantPollInterval = 1.0;
    /// Seconds after the user was sent to the system's settings before the reset hint shows.
    static constexpr double stuckAfter = 15.0;
    /// Seconds between the tour's last step and the login question.
    static constexpr double tourEndDelay = 0.4;
    static constexpr const char* accessibilitySettingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    /// The move into the Applications folder.
    struct Mover {
        std::function<bool()> shouldOffer;
        /// True when the process is about to quit for the moved copy.
        std::function<bool(const std::function<void()>& willRelaunch, std::function<void()> relaunchFailed)>
            offerAndMove;
    };

    /// The login item of the application.
    struct Login {
        /// Nothing on success, else the system's description of the failure.
        std::function<std::optional<std::string>()> registerItem;
        /// Whether the user must still approve the registered item.
        std::function<bool()> requiresApproval;
        /// Shows where login items are managed.
        std::function<void()> openLoginItems;
    };

    struct Ports {
        std::shared_ptr<platform::UserDefaults> defaults;
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<platform::MainQueue> mainQueue;
        std::shared_ptr<OnboardingWindows> windows;
        std::shared_ptr<CoachCardPanel> coach;
        Mover mover;
        Login login;
        /// Opens a page of the system's settings.
        std::function<void(const std::string& url)> openSystemSettings;
        /// Brings Mail to the front, starting it when needed; the result is not awaited.
        std::function<void()> openMail;
        std::shared_ptr<Alerts> alerts;
        std::shared_ptr<platform::SystemLog> log;
        std::shared_ptr<Activation> activation;
        /// Takes the answer about installing updates automatically; nothing without an updater.
        std::shared_ptr<UpdateController> updates;
        /// Hears whether that answer was saved.
        std::shared_ptr<SettingsWriteAlert> writes;
        /// Whether the help overlay shows. The card steps aside meanwhile: the overlay's columns
        /// reach into the corner of Mail's window where the card stands.
        std::function<bool()> helpShows;
        KeyboardElsewhere keyboardElsewhere;
    };

    /// Reads the completed steps; shows nothing.
    static std::shared_ptr<FirstRunController> make(std::shared_ptr<AccessibilityPermission> permission,
                                                    Setup setup, Ports ports);
    FirstRunController(Passkey, std::shared_ptr<AccessibilityPermission> permission, Setup setup,
                       Ports ports);

    void advance() override;
    void showAccessibilitySheet() override;
    bool isFinished() const override;
    bool accessibilityDeclined() const override { return accessibilityDeclined_; }
    void setAccessibilityDeclined(bool declined) override { accessibilityDeclined_ = declined; }
    bool isAccessibilityWindowOpen() const override { return accessibilityWindow_ != nullptr; }
    void setLatestMailSnapshot(const MailSnapshot& snapshot) override { mail_ = snapshot; }
    bool hasCoachContent() const override { return coachContent_.has_value(); }
    void showCoachCard(const platform::AXRect& over) override;
    void hideCoachCard() override { ports_.coach->orderOut(); }
    void heard(const CommandOutcome& outcome) override;
    /// Shows the card over Mail's window as the latest snapshot has it, or hides it while Mail is
    /// away, the help overlay shows or another window has the keyboard; called again when any
    /// of those changes.
    void placeCard();

    const std::set<OnboardingStep>& completed() const { return completed_; }

private:
    /// A callback that runs `action` on the controller while it lives.
    std::function<void()> weakly(void (FirstRunController::*action)());
    void complete(OnboardingStep step);
    void offerMove();
    void showWelcome();
    void continueFromWelcome();
    void welcomeClosedByUser();
    /// What a button or key of the Accessibility window asks for.
    void act(AccessibilitySheetModel::Action action);
    void openAccessibilitySettings();
    void declineAccessibility();
    void resetAccessibilityEntry();
    void accessibilityDone();
    void accessibilityClosedByUser();
    void startPollingForGrant();
    void checkGrant();
    void moveAsideForSettings();
    void setStuck(bool stuck);
    void beginTour();
    void endTour();
    void answerLogin(bool startAtLogin, bool installUpdates);
    void registerLoginItem();
    void clearCard();

    std::shared_ptr<AccessibilityPermission> permission_;
    Setup setup_;
    Ports ports_;
    std::set<OnboardingStep> completed_;
    bool accessibilityDeclined_ = false;
    std::shared_ptr<OnboardingWindow> welcomeWindow_;
    std::shared_ptr<OnboardingWindow> accessibilityWindow_;
    /// What the Accessibility window shows; a new one each time the window opens.
    std::shared_ptr<AccessibilitySheetModel> accessibilityModel_ =
        std::make_shared<AccessibilitySheetModel>(AccessibilitySheetModel::Status::off, false, "Done");
    std::optional<platform::RepeatingTimer> accessibilityTimer_;
    /// Uptime seconds when the user was last sent to the system's settings.
    std::optional<double> settingsOpenedAt_;
    std::optional<CoachContent> coachContent_;
    MailSnapshot mail_;
};

} // namespace kestrova
