#pragma once

// The application delegate's long-lived members. Each maker is handed what was made before it, by
// name; a member not made yet is null.

#include <memory>

namespace kestrova {

class AccessibilityPermission;
class AppSettingsSync;
class AppSnippetStore;
class CommandLogWriter;
class DiagnosticsReports;
class FeedbackCenter;
class HelpPanel;
class MailEngine;
class MailWatcher;
class MessageLinks;
class OnboardingController;
class Pickers;
class ProblemMonitor;
class SelectModeRingPanel;
struct SettingsPaneModels;
class SettingsStore;
class SettingsWindow;
class StatusMenuController;
class UpdateController;
class VoiceOverAssist;

struct AppMembers {
    // In the order of the delegate's members, which go in the reverse order at the end. Init makes
    // the pickers, the settings and snippet stores, the permission, the log, the help overlay, the
    // ring, the Mail watcher and VoiceOver; launch makes the rest in its steps, the engine and the
    // sync service on first use, which launch makes at its steps 4 and 14.
    std::shared_ptr<Pickers> pickers;
    std::shared_ptr<MailEngine> engine;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AppSnippetStore> snippets;
    std::shared_ptr<AppSettingsSync> sync;
    std::shared_ptr<AccessibilityPermission> permission;
    std::shared_ptr<CommandLogWriter> log;
    std::shared_ptr<HelpPanel> helpPanel;
    std::shared_ptr<SelectModeRingPanel> selectModeRing;
    std::shared_ptr<MessageLinks> messageLinks;
    std::shared_ptr<StatusMenuController> statusMenu;
    std::shared_ptr<DiagnosticsReports> diagnostics;
    std::shared_ptr<SettingsPaneModels> settingsModels;
    std::shared_ptr<SettingsWindow> settingsWindow;
    std::shared_ptr<UpdateController> updates;
    std::shared_ptr<MailWatcher> mailWatcher;
    std::shared_ptr<OnboardingController> onboarding;
    std::shared_ptr<ProblemMonitor> problems;
    std::shared_ptr<VoiceOverAssist> voiceOver;
    std::shared_ptr<FeedbackCenter> feedback;
};

} // namespace kestrova
