#pragma once

// The composition root of the desktop program, and the one place that says what it is made of: the
// application delegate at the centre, with a maker for every member, given the platform Linux has
// (real clock, queues on threads and Qt's event loop, file user defaults, the Command Log, keyboard
// layouts, the key-value store in a folder), the app's ports on Qt (the application object, the
// running copies and notifications between them in the user's runtime folder, activation), the
// simulated system with the simulated Mail as Mail, and the simulated Mail's window. Every window
// and panel draws in Qt, message links reach the simulated Mail and the clipboard, alerts are
// message boxes.

#include "app/delegate/AppDelegate.hpp"
#include "app/diagnostics/DiagnosticsReportPresenter.hpp"
#include "app/feedback/FeedbackCenter.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/settings/AppSettingsSync.hpp"
#include "app/settings/AppSnippetStore.hpp"
#include "app/settings/XdgLoginItem.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/keyboard/KeyboardLayouts.hpp"
#include "platform/system/SystemFacts.hpp"
#include "ui/desktop/ProcessTemporaryFolder.hpp"
#include "ui/desktop/SimulatedSystem.hpp"
#include "ui/ports/LocalNotificationCenter.hpp"
#include "ui/ports/QtApplication.hpp"
#include "ui/ports/QtDispatch.hpp"
#include "ui/ports/QtPasteboard.hpp"
#include "ui/ports/QtScreens.hpp"
#include "ui/ports/QtURLOpener.hpp"
#include "ui/ports/RegisteredApplications.hpp"
#include "ui/ports/RunningCopyLock.hpp"
#include "ui/ports/WorkspaceActivation.hpp"
#include "ui/settings/QtKeyMonitor.hpp"
#include "ui/simulatedmail/MailURLHandler.hpp"
#include "ui/simulatedmail/MailWindowClicks.hpp"
#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {

class DesktopProgram {
public:
    struct Options {
        /// Whether the process starts trusted for Accessibility; the window's menu can grant it.
        bool trusted = true;
        /// Where the settings, the Command Log and the running copies' registrations and sockets
        /// live; the user's own folders when absent.
        std::optional<std::filesystem::path> settingsFolder{};
        std::optional<std::filesystem::path> logFolder{};
        std::optional<std::filesystem::path> runtimeFolder{};
        /// The key-value store's folder, which programs on the user's machines share through a
        /// file-sync engine; when absent, "cloud" in the settings folder when one is given, else
        /// `$XDG_DATA_HOME/Kestrova/cloud`.
        std::optional<std::filesystem::path> cloudFolder{};
        /// The process arguments after the program's path, and the bundle the program runs from.
        std::vector<std::string> arguments{};
        BundleFacts bundle{};
        /// The lock that makes this process the running copy, kept in place with the registration
        /// and the sockets while the program runs; none for a program that is not the one copy.
        std::shared_ptr<RunningCopyLock> lock{};
        /// Where the simulated Mail's bundle is written; `mailFolder(runtimeFolder)` when absent.
        std::shared_ptr<const ProcessTemporaryFolder> mailFolder{};
    };

    /// A folder of this process's for the simulated Mail's bundle, in the temporary folder or else
    /// in the program's `runtimeFolder`; without a path when neither takes one.
    static std::shared_ptr<const ProcessTemporaryFolder>
    mailFolder(const std::optional<std::filesystem::path>& runtimeFolder);

    /// Builds the delegate and its surroundings on the calling (GUI) thread; nothing runs yet.
    /// The dump mode reports on `errors`.
    explicit DesktopProgram(Options options, std::ostream& errors = std::cerr);
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;
    ~DesktopProgram();

    /// The launch sequence; false when this process goes no further (it handed over to the
    /// running copy, or ends at once).
    bool launch();
    /// The event loop, until the application ends; answers the exit status.
    int run() { return application_.run(); }
    /// Ends the program as its Quit item does, closing no window as a person would.
    void quit() { application_.terminate(); }

    AppDelegate& delegate() { return *delegate_; }
    MailEngine& engine() { return *delegate_->engine(); }
    CommandLogWriter& log() { return *delegate_->log(); }
    SimulatedSystem& simulated() { return simulated_; }
    SimulatedMailWindow& window() { return *window_; }
    /// The keyboard layout the program follows, as the simulated Mail's window reads keys on it.
    const LayoutScanner& keyboardLayout() const;

private:
    struct DesktopMover;
    struct Keyboard;
    class PostingOnly;
    class OnlyCopy;

    AppMakers makers(const Options& options, std::ostream& errors);
    /// The report window, e-mailing through the desktop's own mail program.
    std::shared_ptr<DiagnosticsReportPresenter> reportWindow(const BundleFacts& bundle);

    std::shared_ptr<platform::SystemClock> clock_ = std::make_shared<platform::SystemClock>();
    QtDispatch dispatch_;
    SimulatedSystem simulated_;
    /// Keeps the simulated workspace's screens Qt's, which the engine turns Mail's window frames into
    /// the panels' coordinates by: a screen read once places them wrong after its size or scale changes.
    QtScreens::Changes screenChanges_{[this] { simulated_.workspace.setScreens(QtScreens::frames()); }};
    /// The system the program runs on, as the diagnostics state it.
    platform::LinuxSystemFacts machine_{std::nullopt};
    std::shared_ptr<platform::SystemLog> systemLog_;
    std::unique_ptr<Keyboard> keyboard_;
    /// Draws the Settings window again when the layout changes.
    platform::KeyboardLayouts::Observation settingsFollowLayout_;
    QtApplication application_;
    std::filesystem::path runtimeFolder_;
    std::shared_ptr<RunningCopyLock> lock_;
    RegisteredApplications running_;
    LocalNotificationCenter notifications_;
    /// What the delegate hears later starts through when this copy does not hold the lock.
    std::unique_ptr<PostingOnly> requests_;
    /// The running copies the delegate finds at launch when this copy holds the lock.
    std::unique_ptr<OnlyCopy> onlyCopy_;
    std::shared_ptr<WorkspaceActivation> activation_;
    std::shared_ptr<MainSchedule> schedule_;
    QtPasteboard pasteboard_;
    QtURLOpener opener_;
    /// Mail's message URLs open in the simulated Mail.
    MailURLHandler mailURLs_;
    QtKeyMonitor keyMonitor_;
    platform::LinuxProcessRunner runner_;
    XdgLoginItem loginItem_;
    /// The snippet store the sync service merges into.
    std::shared_ptr<SnippetStore> snippetStore_;
    std::shared_ptr<AppDelegate> delegate_;
    std::unique_ptr<SimulatedMailWindow> window_;
    /// Presses in Mail's windows, which end Select Mode.
    std::unique_ptr<MailWindowClicks> clicks_;
    /// The name of a later start's request for the Settings window.
    std::string showSettingsRequest_;
    /// Keeps the simulated Accessibility's call log from growing for the life of the process.
    platform::RepeatingTimer callLogTrim_;
    /// Puts the lock and the registration back when the runtime folder was removed.
    platform::RepeatingTimer keepInPlace_;
};

} // namespace kestrova::ui
