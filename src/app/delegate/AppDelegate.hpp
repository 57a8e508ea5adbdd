#pragma once

// The application's one delegate: it builds every long-lived object, wires them with callbacks,
// decides at launch whether this process runs at all, starts the Mail engine once the process is
// trusted, passes every settings change on, keeps the Command Log's session lines, and stops the
// engine on quit. It owns its members for the life of the process; the callbacks it installs hold
// it weakly and do nothing once it is gone. Main thread only.

#include "app/diagnostics/DiagnosticsFacts.hpp"
#include "app/diagnostics/DiagnosticsReports.hpp"
#include "app/diagnostics/DumpMode.hpp"
#include "app/feedback/FeedbackCenter.hpp"
#include "app/feedback/VoiceOverAssist.hpp"
#include "app/help/HelpPanel.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/links/MessageLinks.hpp"
#include "app/onboarding/MailWatcher.hpp"
#include "app/onboarding/OnboardingController.hpp"
#include "app/panels/SelectModeRingPanel.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/ports/Activation.hpp"
#include "app/ports/Alerts.hpp"
#include "app/ports/Application.hpp"
#include "app/ports/DistributedNotificationCenter.hpp"
#include "app/ports/ProcessFacts.hpp"
#include "app/ports/RunningApplications.hpp"
#include "app/settings/AppSettingsSync.hpp"
#include "app/settings/AppSnippetStore.hpp"
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "app/status/ProblemMonitor.hpp"
#include "app/status/StatusMenuController.hpp"
#include "app/updates/UpdateController.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "core/snooze/SnoozeClock.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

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

    /// How each long-lived member is made. A later piece of the application plugs its real object
    /// in by replacing its maker; until then `AppStandIns` gives objects that do nothing.
    struct Factory {
        // Made by init, in this order.
        std::function<std::shared_ptr<Pickers>()> pickers;
        std::function<std::shared_ptr<SettingsStore>()> settings;
        std::function<std::shared_ptr<AppSnippetStore>()> snippets;
        std::function<std::shared_ptr<AccessibilityPermission>()> permission;
        std::function<std::shared_ptr<CommandLogWriter>()> log;
        std::function<std::shared_ptr<HelpPanel>()> helpPanel;
        std::function<std::shared_ptr<SelectModeRingPanel>()> selectModeRing;
        std::function<std::shared_ptr<MailWatcher>()> mailWatcher;
        std::function<std::shared_ptr<VoiceOverAssist>()> voiceOver;

        // Made on first use.
        std::function<std::shared_ptr<MailEngine>(std::shared_ptr<PickerPresenting> pickers)> engine;
        std::function<std::shared_ptr<AppSettingsSync>(std::shared_ptr<SettingsStore> settings,
                                                       std::shared_ptr<AppSnippetStore> snippets)>
            sync;
        std::function<std::shared_ptr<FeedbackCenter>()> feedback;
        std::function<std::shared_ptr<MessageLinks>(std::shared_ptr<FeedbackCenter> feedback)> messageLinks;

        // Made by launch, in its order.
        std::function<std::shared_ptr<UpdateController>(UpdateController::Setup setup)> updates;
        std::function<std::shared_ptr<OnboardingController>(
            std::shared_ptr<AccessibilityPermission> permission, std::shared_ptr<UpdateController> updates,
            OnboardingController::Setup setup)>
            onboarding;
        std::function<std::shared_ptr<ProblemMonitor>(std::shared_ptr<AccessibilityPermission> permission,
                                                      std::shared_ptr<MailWatcher> mail,
                                                      ProblemMonitor::Setup setup)>
            problems;
        std::function<std::shared_ptr<DiagnosticsReports>(
            std::shared_ptr<MailEngine> engine, std::shared_ptr<SettingsStore> settings,
            std::shared_ptr<AccessibilityPermission> permission, std::shared_ptr<CommandLogWriter> log)>
            diagnostics;
        /// The model starts from the current settings, the engine's self-check report, the trust
        /// and the sync status; it makes its Snippets pane over the store and the sync service.
        std::function<std::shared_ptr<SettingsModel>(
            std::shared_ptr<SettingsStore> settings, std::shared_ptr<MailEngine> engine,
            std::shared_ptr<AccessibilityPermission> permission, std::shared_ptr<UpdateController> updates,
            std::shared_ptr<CommandLogWriter> log, std::shared_ptr<AppSettingsSync> sync,
            std::shared_ptr<AppSnippetStore> snippets, SettingsModel::Actions actions)>
            settingsModel;
        std::function<std::shared_ptr<SettingsWindow>(std::shared_ptr<SettingsModel> model)> settingsWindow;
        /// The controller makes the status item, visible exactly when the settings say so.
        std::function<std::shared_ptr<StatusMenuController>(
            std::shared_ptr<MailEngine> engine, std::shared_ptr<SettingsStore> settings,
            std::shared_ptr<AccessibilityPermission> permission, std::shared_ptr<UpdateController> updates,
            StatusMenuController::Setup setup)>
            statusMenu;

        // Services without state of their own.
        std::shared_ptr<DiagnosticsFacts> diagnosticsFacts;
        std::shared_ptr<DumpMode> dumpMode;
        /// Asks the user to confirm Unsubscribe & Block.
        std::shared_ptr<Alerts> alerts;
        /// The present moment in the user's zone and locale, for the texts of snooze toasts.
        std::function<SnoozeClock()> snoozeClock;
    };

    /// Mail's version and language as the last written session line recorded them.
    struct LoggedMail {
        std::optional<std::string> version;
        std::optional<std::string> language;
        bool operator==(const LoggedMail&) const = default;
    };

    /// Init: makes the members of init in their order; starts no timer and reads nothing of Mail.
    static std::shared_ptr<AppDelegate> make(Ports ports, Factory factory);
    AppDelegate(Passkey, Ports ports, Factory factory);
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

    const std::shared_ptr<Pickers>& pickers() const { return pickers_; }
    const std::shared_ptr<MailEngine>& engine();
    const std::shared_ptr<SettingsStore>& settings() const { return settings_; }
    const std::shared_ptr<AppSnippetStore>& snippets() const { return snippets_; }
    const std::shared_ptr<AppSettingsSync>& sync();
    const std::shared_ptr<AccessibilityPermission>& permission() const { return permission_; }
    const std::shared_ptr<CommandLogWriter>& log() const { return log_; }
    const std::shared_ptr<MessageLinks>& messageLinks();
    const std::shared_ptr<StatusMenuController>& statusMenu() const { return statusMenu_; }
    const std::shared_ptr<SettingsWindow>& settingsWindow() const { return settingsWindow_; }
    const std::shared_ptr<UpdateController>& updates() const { return updates_; }
    const std::shared_ptr<OnboardingController>& onboarding() const { return onboarding_; }
    const std::shared_ptr<ProblemMonitor>& problems() const { return problems_; }
    const std::shared_ptr<FeedbackCenter>& feedback();
    /// Whether an engine was made yet; reading `engine()` makes one.
    bool hasEngine() const { return engine_ != nullptr; }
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
    void engineShouldDismissHelp(MailEngine& engine) override;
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
    Factory factory_;

    // The members, in their order.
    std::shared_ptr<Pickers> pickers_;
    std::shared_ptr<MailEngine> engine_;
    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<AppSnippetStore> snippets_;
    std::shared_ptr<AppSettingsSync> sync_;
    std::shared_ptr<AccessibilityPermission> permission_;
    std::shared_ptr<CommandLogWriter> log_;
    std::shared_ptr<HelpPanel> helpPanel_;
    std::shared_ptr<SelectModeRingPanel> selectModeRing_;
    std::shared_ptr<MessageLinks> messageLinks_;
    std::shared_ptr<StatusMenuController> statusMenu_;
    std::shared_ptr<SettingsWindow> settingsWindow_;
    std::shared_ptr<UpdateController> updates_;
    std::shared_ptr<MailWatcher> mailWatcher_;
    std::shared_ptr<OnboardingController> onboarding_;
    std::shared_ptr<ProblemMonitor> problems_;
    std::shared_ptr<VoiceOverAssist> voiceOver_;
    std::shared_ptr<FeedbackCenter> feedback_;
    std::optional<LoggedMail> loggedMail_;
    bool sessionLinePending_ = false;
    std::optional<SingleInstance::HandOver> handedOver_;
};

} // namespace kestrova
