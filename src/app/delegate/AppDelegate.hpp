#pragma once

// The application's one delegate: it builds every long-lived object, wires them with callbacks,
// decides at launch whether this process runs at all, starts the Mail engine once the process is
// trusted, passes every settings change on, keeps the Command Log's session lines, and stops the
// engine on quit. It owns its members for the life of the process; the callbacks it installs hold
// it weakly and do nothing once it is gone. Main thread only.

#include "app/delegate/AppMakers.hpp"
#include "app/delegate/AppMembers.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/ports/ProcessFacts.hpp"
#include "core/feedback/Toast.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class Activation;
class Application;
class DistributedNotificationCenter;
class RunningApplications;
class SnoozeClock;
struct KestrovaSettings;
namespace platform {
class MainQueue;
}

class AppDelegate final : public MailEngineDelegate, public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {};

public:
    /// Seconds after launch when the session line armed at launch is written at the latest.
    static constexpr double sessionLineDelay = 20.0;
    static constexpr std::string_view dumpArgument = "--dump-ax";

    /// What the delegate reaches the system through; all must outlive it.
    struct Ports {
        Application& application;
        RunningApplications& runningApplications;
        DistributedNotificationCenter& notifications;
        Activation& activation;
        std::shared_ptr<platform::MainQueue> mainQueue;
        ProcessFacts process;
    };

    /// Mail's version and language as the last written session line recorded them.
    struct LoggedMail {
        std::optional<std::string> version;
        std::optional<std::string> language;
        bool operator==(const LoggedMail&) const = default;
    };

    /// Init: makes the members of init in their order; starts no timer and reads nothing of Mail.
    static std::shared_ptr<AppDelegate> make(Ports ports, AppMakers makers);
    AppDelegate(Passkey, Ports ports, AppMakers makers);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// The output path after the first "--dump-ax"; nothing when it is missing or last.
    static std::optional<std::string> dumpAXPath(const std::vector<std::string>& arguments);

    // The application's life.

    void applicationDidFinishLaunching();
    /// URLs the system asks the application to open.
    void open(const std::vector<std::string>& urls);
    /// Opening the application again shows its Settings window; always false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillTerminate();

    // The members, for the composition root and tests. Those made on first use are made here.

    const std::shared_ptr<Pickers>& pickers() const { return made_.pickers; }
    const std::shared_ptr<MailEngine>& engine();
    const std::shared_ptr<SettingsStore>& settings() const { return made_.settings; }
    const std::shared_ptr<AppSnippetStore>& snippets() const { return made_.snippets; }
    const std::shared_ptr<AppSettingsSync>& sync();
    const std::shared_ptr<AccessibilityPermission>& permission() const { return made_.permission; }
    const std::shared_ptr<CommandLogWriter>& log() const { return made_.log; }
    const std::shared_ptr<MessageLinks>& messageLinks();
    const std::shared_ptr<StatusMenuController>& statusMenu() const { return made_.statusMenu; }
    const std::shared_ptr<SettingsWindow>& settingsWindow() const { return made_.settingsWindow; }
    const std::shared_ptr<UpdateController>& updates() const { return made_.updates; }
    const std::shared_ptr<OnboardingController>& onboarding() const { return made_.onboarding; }
    const std::shared_ptr<ProblemMonitor>& problems() const { return made_.problems; }
    const std::shared_ptr<FeedbackCenter>& feedback();
    /// Whether an engine was made yet; reading `engine()` makes one.
    bool hasEngine() const { return made_.engine != nullptr; }
    const std::optional<LoggedMail>& loggedMail() const { return loggedMail_; }
    bool sessionLinePending() const { return sessionLinePending_; }
    /// What this process asked of the running copy when it handed over at launch.
    const std::optional<SingleInstance::HandOver>& handedOver() const { return handedOver_; }

    /// The toast of a finished Command; the count of messages left in the inbox only in Inbox
    /// Zero mode. Nothing for a Command that shows none.
    static std::optional<Toast> toast(const CommandOutcome& outcome, bool inboxZeroMode,
                                      const SnoozeClock& clock);

    // MailEngineDelegate: how the application answers each report of the engine.

    void engineDidCarryOut(MailEngine& engine, const CommandOutcome& outcome) override;
    void engineDidDeactivate(MailEngine& engine) override;
    bool engineIsHelpVisible(MailEngine& engine) override;
    void engineHelpTookKey(MailEngine& engine, std::uint16_t keyCode, bool reachesMail) override;
    void engineDidFinishSelfCheck(MailEngine& engine, const SelfCheckReport& report) override;
    void engineCopyMessageLink(MailEngine& engine,
                               std::function<void(std::optional<MessageLinkCopy>)> completion) override;
    void enginePrefixDidChange(MailEngine& engine, const std::optional<PrefixReport>& report) override;
    void engineSelectModeRingDidChange(MailEngine& engine,
                                       const std::optional<platform::AXRect>& frame) override;
    /// Runs the alert modally and answers before it returns.
    void engineConfirm(MailEngine& engine, const UnsubscribeBlock::Confirmation& confirmation,
                       std::function<void(bool)> completion) override;

private:
    /// Launch steps 1 and 2: false when this process does not go on.
    bool takesOver();
    void wireEngine();
    void makeOnboardingAndProblems();
    void watchMail();
    void makeSettingsWindow();
    void makeStatusMenu();
    void settingsChanged(const KestrovaSettings& settings);
    void startEngineIfReady();
    void stopEngineIfReady();
    /// Reactions to a finished Command.
    void showToast(const CommandOutcome& outcome);
    void noteMissingMailbox(const CommandOutcome& outcome);
    void reactToSuccess(MailEngine& engine, const CommandOutcome& outcome);
    void toggleHelp(MailEngine& engine, const CommandOutcome& outcome);
    /// Removes the prefix legend, leaving a toast alone.
    void endPrefixLegend();
    /// Session lines.
    void startCommandLog();
    void writeSessionLine();
    void writePendingSessionLine();
    /// A callback that runs `action` on the delegate while it lives.
    std::function<void()> weakly(void (AppDelegate::*action)());

    Ports ports_;
    AppMakers makers_;
    AppMembers made_;
    std::optional<LoggedMail> loggedMail_;
    bool sessionLinePending_ = false;
    std::optional<SingleInstance::HandOver> handedOver_;
};

} // namespace kestrova
