#pragma once

// How each of the application delegate's members is made. The composition root gives a maker for
// every member; each is handed the members made before it (`AppMembers`) and, where the delegate
// wires the member to itself, what it hands over.

#include "app/delegate/AppMembers.hpp"

#include <functional>
#include <memory>

namespace kestrova {

class Alerts;
class DiagnosticsFacts;
class DumpMode;
class SnoozeClock;
struct OnboardingSetup;
struct ProblemMonitorSetup;
struct SettingsModelActions;
struct StatusMenuSetup;
struct UpdateControllerSetup;

struct AppMakers {
    template <typename Member> using Maker = std::function<std::shared_ptr<Member>(const AppMembers& made)>;
    template <typename Member, typename Setup>
    using SetUpMaker = std::function<std::shared_ptr<Member>(const AppMembers& made, Setup setup)>;

    // Made by init, in this order.
    Maker<Pickers> pickers;
    Maker<SettingsStore> settings;
    Maker<AppSnippetStore> snippets;
    Maker<AccessibilityPermission> permission;
    Maker<CommandLogWriter> log;
    Maker<HelpPanel> helpPanel;
    Maker<SelectModeRingPanel> selectModeRing;
    Maker<MailWatcher> mailWatcher;
    Maker<VoiceOverAssist> voiceOver;

    // Made by launch, in its order.
    SetUpMaker<UpdateController, UpdateControllerSetup> updates;
    /// Over `made.pickers`.
    Maker<MailEngine> engine;
    SetUpMaker<OnboardingController, OnboardingSetup> onboarding;
    SetUpMaker<ProblemMonitor, ProblemMonitorSetup> problems;
    Maker<DiagnosticsReports> diagnostics;
    /// Over the settings store and the snippet store.
    Maker<AppSettingsSync> sync;
    /// The models start from the current settings, the engine's self-check report, the trust and
    /// the sync status; the Snippets pane's is made over the snippet store and the sync service.
    SetUpMaker<SettingsPaneModels, SettingsModelActions> settingsModels;
    /// Over `made.settingsModels`.
    Maker<SettingsWindow> settingsWindow;
    /// The controller makes the status item, visible exactly when the settings say so.
    SetUpMaker<StatusMenuController, StatusMenuSetup> statusMenu;

    // Made on first use.
    Maker<FeedbackCenter> feedback;
    /// Over `made.feedback`.
    Maker<MessageLinks> messageLinks;

    // Services without state of their own.
    std::shared_ptr<DiagnosticsFacts> diagnosticsFacts;
    std::shared_ptr<DumpMode> dumpMode;
    /// Asks the user to confirm Unsubscribe & Block.
    std::shared_ptr<Alerts> alerts;
    /// The present moment in the user's zone and locale, for the texts of snooze toasts.
    std::function<SnoozeClock()> snoozeClock;
};

} // namespace kestrova
