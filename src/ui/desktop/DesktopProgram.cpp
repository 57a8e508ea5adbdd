#include "ui/desktop/DesktopProgram.hpp"

#include "app/diagnostics/DiagnosticsReportController.hpp"
#include "app/diagnostics/DiagnosticsReports.hpp"
#include "app/diagnostics/StructureDumpMode.hpp"
#include "app/diagnostics/SystemDiagnosticsFacts.hpp"
#include "app/feedback/VoiceOverAssistant.hpp"
#include "app/help/HelpPanel.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/links/MessageLinks.hpp"
#include "app/onboarding/ApplicationsMover.hpp"
#include "app/onboarding/FirstRunController.hpp"
#include "app/onboarding/MailWatcher.hpp"
#include "app/onboarding/WindowListMailWatcher.hpp"
#include "app/panels/SelectModeRingPanel.hpp"
#include "app/pickers/PickerHub.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "app/settings/EngineMailReads.hpp"
#include "app/settings/EngineSettingsSync.hpp"
#include "app/settings/EngineSnippetStore.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindowController.hpp"
#include "app/settings/SettingsWriteAlert.hpp"
#include "app/status/PillProblemMonitor.hpp"
#include "app/status/StatusMenu.hpp"
#include "app/updates/FrameworkUpdateController.hpp"
#include "app/updates/IdleUpdateFramework.hpp"
#include "core/filing/QuickFileSyncState.hpp"
#include "engine/identity/MacIdentity.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mail/MailComposeWindow.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "engine/workflows/MailSelectModeActions.hpp"
#include "engine/workflows/MailSelectModeWatcher.hpp"
#include "platform/clock/PresentSnoozeClock.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/events/Event.hpp"
#include "platform/files/PrivateFolder.hpp"
#include "platform/files/StateDirectory.hpp"
#include "platform/files/TemporaryDirectory.hpp"
#include "platform/files/UserFolder.hpp"
#include "platform/keyboard/XServerKeymap.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "platform/log/SyslogSystemLog.hpp"
#include "platform/system/DesktopAnimations.hpp"
#include "platform/system/MachineUser.hpp"
#include "ui/desktop/CompositorKeyboard.hpp"
#include "ui/desktop/OnboardingHostWindows.hpp"
#include "ui/diagnostics/DiagnosticsReportWindow.hpp"
#include "ui/feedback/SlotWindow.hpp"
#include "ui/feedback/VoiceOverTipWindow.hpp"
#include "ui/help/HelpWindow.hpp"
#include "ui/onboarding/CoachCardWindow.hpp"
#include "ui/panels/KeyEventTranslation.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/panels/SelectModeRingWindow.hpp"
#include "ui/panels/WindowManager.hpp"
#include "ui/pickers/MailboxPickerPanel.hpp"
#include "ui/pickers/PalettePickerPanel.hpp"
#include "ui/pickers/SnippetPickerPanel.hpp"
#include "ui/pickers/SnoozePickerPanel.hpp"
#include "ui/ports/DesktopFeedbackPorts.hpp"
#include "ui/ports/QtAlerts.hpp"
#include "ui/ports/QtEventMonitor.hpp"
#include "ui/ports/QtProcessFacts.hpp"
#include "ui/ports/QtSavePanel.hpp"
#include "ui/ports/QtScreens.hpp"
#include "ui/ports/RuntimeFolder.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/settings/StandardPanes.hpp"
#include "ui/status/ProblemPillWindow.hpp"
#include "ui/status/TrayStatusItem.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <variant>

namespace kestrova::ui {

namespace {

/// How often the simulated Accessibility's call log is emptied; nothing in the program reads it.
constexpr Duration callLogTrimInterval = Duration::seconds(60);
/// How often the lock and the registration are checked, as often as the sockets are.
constexpr Duration keepInPlaceInterval = Duration::seconds(2);
/// What the folders the simulated Mail's bundle is written in are named after.
constexpr std::string_view mailFolderPrefix = "kestrova";

/// The fallback for a folder the system does not name: one of the program's own in the temporary
/// folder.
std::filesystem::path ownFolder(const std::optional<std::filesystem::path>& given,
                                const std::function<std::optional<std::filesystem::path>()>& system,
                                std::string_view name) {
    if (given) {
        return *given;
    }
    if (std::optional<std::filesystem::path> named = system()) {
        return *std::move(named);
    }
    return platform::TemporaryDirectory::path() / name;
}

/// The settings domain and the identity Accessibility trusts: the bundle's identifier.
std::string identifier(const BundleFacts& bundle) {
    return bundle.identifier.value_or(std::string(SingleInstance::fallbackBundleIdentifier));
}

std::shared_ptr<platform::FileUserDefaults> userDefaults(const DesktopProgram::Options& options,
                                                         std::shared_ptr<platform::SystemLog> log) {
    if (options.settingsFolder) {
        return std::make_shared<platform::FileUserDefaults>(*options.settingsFolder,
                                                            identifier(options.bundle), std::move(log));
    }
    return std::make_shared<platform::FileUserDefaults>(identifier(options.bundle), std::move(log));
}

/// Where the login item's entry goes: beside the settings when they have a folder of their own, so
/// that a program run for a test never starts at the user's login.
std::optional<std::filesystem::path> autostartFolder(const DesktopProgram::Options& options) {
    if (options.settingsFolder) {
        return *options.settingsFolder / "autostart";
    }
    using platform::UserFolder::environment;
    return XdgLoginItem::autostartFolder(environment("XDG_CONFIG_HOME"), environment("HOME"));
}

/// The key-value store's folder: beside the settings when they have a folder of their own, like the
/// login item's entry, so that a program run for a test never shares the user's.
std::optional<std::filesystem::path> keyValueFolder(const DesktopProgram::Options& options) {
    if (options.cloudFolder) {
        return options.cloudFolder;
    }
    if (options.settingsFolder) {
        return *options.settingsFolder / "cloud";
    }
    return platform::DirectoryCloudStore::standardFolder();
}

/// Whether the key-value store may use `folder`: it is a folder already, or the nearest folder
/// above it that exists is one this user may make folders in. This stands for the entitlement to
/// the store, so a program whose folder cannot be made shows no sync at all.
bool canHoldFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    for (std::filesystem::path above = folder.parent_path(); !above.empty(); above = above.parent_path()) {
        if (std::filesystem::exists(std::filesystem::symlink_status(above, error))) {
            return std::filesystem::is_directory(above, error) && ::access(above.c_str(), W_OK | X_OK) == 0;
        }
        if (above == above.root_path()) {
            break;
        }
    }
    return false;
}

/// Whether a window of Kestrova's own is open for the user: a modal window, or a visible window
/// that takes the keyboard (a titled window or a key panel). The floating cards that never take
/// focus, and the simulated Mail's window, which stands for another program, do not count.
bool ownWindowIsOpen(const QWidget& mailWindow) {
    if (QApplication::activeModalWidget() != nullptr) {
        return true;
    }
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&mailWindow](const QWidget* window) {
        return window != &mailWindow && window->isVisible() && window->isWindow() &&
               WindowManager::takesKeyboardAsItShows(*window);
    });
}

/// Whether a window of Kestrova's own other than a panel over Mail has the keyboard. The panels
/// take keys typed for Mail, and the simulated Mail's window stands for another program.
bool keyboardIsElsewhere(const SimulatedMailWindow* mail) {
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr && mail != nullptr && !mail->isMailWindow(active) &&
           dynamic_cast<const KeyPanel*>(active) == nullptr;
}

/// False when the desktop has no file manager to hand the folder to.
bool revealFolder(const std::filesystem::path& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

/// The layout the standard xkb variables name, on the keyboard of their model (xkb's pc105 when they
/// name none), else US; where it was named, for the diagnostics.
struct NamedLayout {
    platform::XkbKeyboardLayouts::LayoutName name;
    std::uint32_t keyboardType;
    std::string origin;
};

NamedLayout namedLayout() {
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    const std::string model = variable("XKB_DEFAULT_MODEL");
    const std::uint32_t keyboardType =
        platform::XkbKeyboardLayouts::keyboardTypeOf(model.empty() ? "pc105" : model);
    if (const std::string layout = variable("XKB_DEFAULT_LAYOUT"); !layout.empty()) {
        return {{layout, variable("XKB_DEFAULT_VARIANT")}, keyboardType, "from XKB_DEFAULT_LAYOUT"};
    }
    return {{"us", ""}, keyboardType, "assumed: no keymap of the desktop's was read"};
}

/// The pickers, each on its Qt panel.
std::shared_ptr<PickerHub> pickerHub(const KeyPanelSession::Environment& session,
                                     std::shared_ptr<platform::UserDefaults> defaults,
                                     std::shared_ptr<platform::Clock> clock) {
    const auto beeper = std::make_shared<QtBeeper>();
    return PickerHub::make({
        .mailbox = {session, beeper, [] { return std::make_shared<MailboxPickerPanel>(); }},
        .snooze = {session, beeper, [clock] { return platform::presentSnoozeClock(*clock); },
                   [] { return std::make_shared<SnoozePickerPanel>(); }},
        .palette = {session, std::move(defaults), beeper,
                    [] { return std::make_shared<PalettePickerPanel>(); }},
        .snippets = {session, beeper, icu::Locale::getDefault(),
                     [] { return std::make_shared<SnippetPickerPanel>(); }},
    });
}

/// The Select Mode ring the delegate moves, drawn in its window.
class RingWindowPanel final : public SelectModeRingPanel {
public:
    void show(const std::optional<platform::AXRect>& frame) override { window_.showRing(frame); }

private:
    SelectModeRingWindow window_;
};

} // namespace

/// The notifications of a copy that does not take later starts' requests: it posts as any start
/// does and hears none of them.
class DesktopProgram::PostingOnly final : public DistributedNotificationCenter {
public:
    explicit PostingOnly(DistributedNotificationCenter& center) : center_(center) {}
    bool post(const std::string& name, const std::vector<std::string>& texts) override {
        return center_.post(name, texts);
    }
    void observe(const std::string&, Handler) override {}

private:
    DistributedNotificationCenter& center_;
};

/// The running copies as the copy that holds the lock finds them at launch: none to hand over to,
/// for the lock decides. Another copy registered beside it is one whose runtime folder was made
/// anew under it, and that copy ends once it finds this one's lock and registration.
class DesktopProgram::OnlyCopy final : public RunningApplications {
public:
    std::vector<platform::RunningApplication> running(const std::string&) override { return {}; }
};

/// The move into an Applications folder with the parts it works through, kept together.
struct DesktopProgram::DesktopMover {
    DesktopMover(DesktopProgram& program, ProcessFacts process)
        : fromBundle(!process.bundle.path.empty()),
          files(platform::LinuxBundleFiles::userTrashFolder().value_or(std::filesystem::path())),
          mover({alerts, files, program.running_, *program.activation_, program.application_, launcher,
                 program.dispatch_.mainQueue(), std::move(process),
                 std::filesystem::path(platform::UserFolder::environment("HOME").value_or(""))}) {}

    /// A program started outside a bundle (as the tests start it) has nothing to move.
    bool shouldOffer() const { return fromBundle && mover.shouldOffer(); }

    bool fromBundle;
    QtAlerts alerts;
    platform::LinuxBundleFiles files;
    platform::LinuxProcessLauncher launcher;
    ApplicationsMover mover;
};

std::shared_ptr<const ProcessTemporaryFolder>
DesktopProgram::mailFolder(const std::optional<std::filesystem::path>& runtimeFolder) {
    std::vector<std::filesystem::path> places{platform::TemporaryDirectory::path()};
    // The program's runtime folder is the user's alone, and can take the files when the temporary
    // folder cannot (a read-only one).
    if (runtimeFolder && RuntimeFolder::make(*runtimeFolder)) {
        places.push_back(*runtimeFolder);
    }
    return std::make_shared<const ProcessTemporaryFolder>(mailFolderPrefix, places);
}

/// The desktop's keyboard: the X server's keymap where the program runs on X, the compositor's on
/// Wayland, else the layout the standard xkb variables name. Each layout in turn is told in the
/// system log.
struct DesktopProgram::Keyboard {
    Keyboard(std::shared_ptr<platform::MainQueue> mainQueue, platform::SystemLog& log)
        : named(namedLayout()), layouts(named.name, named.keyboardType, named.origin),
          scanner(layouts, mainQueue) {
        if (QGuiApplication::platformName() == "xcb") {
            auto followed = platform::XServerKeymap::follow(layouts);
            if (auto* why = std::get_if<std::string>(&followed)) {
                log.write("Kestrova cannot read the X server's keymap (" + *why + ")");
            } else {
                xServer = std::move(std::get<0>(followed));
            }
        } else if (QGuiApplication::platformName().startsWith("wayland")) {
            auto followed = CompositorKeyboard::follow(layouts, scanner);
            if (auto* why = std::get_if<std::string>(&followed)) {
                log.write("Kestrova cannot read the Wayland compositor's keymap (" + *why + ")");
            } else {
                compositor = std::move(std::get<0>(followed));
            }
        }
        // Notices can arrive after the layout they told of changed again: a line only for a layout
        // the log has not just named.
        auto tell = [this, &log] {
            if (const auto layout = layouts.currentLayout()) {
                const std::string separator = layout->localizedName.empty() ? "" : ", ";
                std::string line = "Kestrova: keyboard layout " + layout->id + " (" + layout->localizedName +
                                   separator + layout->origin + ")";
                if (line != toldLine) {
                    log.write(line);
                    toldLine = std::move(line);
                }
            }
        };
        tell();
        told = layouts.observeInputSourceChanges(std::move(mainQueue), tell);
        readKeysOn(&scanner);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard() {
        readKeysOn(nullptr);
        // The server's notices stop before the layouts they change go.
        xServer.reset();
        compositor.reset();
    }

    NamedLayout named;
    platform::XkbKeyboardLayouts layouts;
    std::unique_ptr<platform::XServerKeymap> xServer;
    LayoutScanner scanner;
    std::unique_ptr<CompositorKeyboard> compositor;
    std::string toldLine;
    platform::KeyboardLayouts::Observation told;
};

DesktopProgram::DesktopProgram(Options options, std::ostream& errors)
    : simulated_(*clock_, dispatch_, sim::MailScenario::desktopMail().mailingLists(), options.trusted,
                 options.mailFolder ? options.mailFolder : mailFolder(options.runtimeFolder)),
      systemLog_(std::make_shared<platform::SyslogSystemLog>()),
      runtimeFolder_(ownFolder(options.runtimeFolder, RuntimeFolder::user, "Kestrova-runtime")),
      lock_(std::move(options.lock)), running_(runtimeFolder_ / RuntimeFolder::registrations),
      notifications_(runtimeFolder_ / RuntimeFolder::notifications,
                     static_cast<std::int32_t>(QCoreApplication::applicationPid()), systemLog_),
      // The simulated workspace outlives the activation, which therefore need not own it.
      activation_(std::make_shared<WorkspaceActivation>(
          std::shared_ptr<platform::Workspace>(std::shared_ptr<void>(), &simulated_.workspace),
          dispatch_.mainQueue())),
      schedule_(std::make_shared<QueueMainSchedule>(dispatch_.mainQueue(), clock_)),
      opener_(QtURLOpener::Installed{{std::string(AppleScriptMessageIDSource::mailBundleIdentifier),
                                      simulated_.mailRoot->path().string()}}),
      mailURLs_(simulated_.mail.model()),
      loginItem_(autostartFolder(options), QCoreApplication::applicationFilePath().toStdString(), runner_),
      showSettingsRequest_(SingleInstance::showSettings(options.bundle)) {
    simulated_.workspace.setScreens(QtScreens::frames());
    keyboard_ = std::make_unique<Keyboard>(dispatch_.mainQueue(), *systemLog_);
    const ProcessFacts process = QtProcessFacts::current(options.arguments, options.bundle);
    // The lock alone decides which copy takes later starts' requests: a copy without it (the dump
    // mode, or where no lock can be had) neither registers nor listens for them.
    if (lock_) {
        // A start that finds this copy registered hands over at once: what it asks is taken from
        // now on and heard once launch is through.
        for (const std::string& name : SingleInstance::requestNames(process.bundle)) {
            notifications_.hold(name);
        }
        if (!running_.registerSelf(
                {process.pid, process.bundle.identifier.value_or(""), process.bundle.path})) {
            systemLog_->write("Kestrova cannot register itself for a second copy to find");
        }
        onlyCopy_ = std::make_unique<OnlyCopy>();
    } else {
        requests_ = std::make_unique<PostingOnly>(notifications_);
    }
    DistributedNotificationCenter& requests =
        requests_ ? static_cast<DistributedNotificationCenter&>(*requests_) : notifications_;
    RunningApplications& copies = onlyCopy_ ? static_cast<RunningApplications&>(*onlyCopy_) : running_;
    delegate_ =
        AppDelegate::make({application_, copies, requests, *activation_, dispatch_.mainQueue(), process},
                          makers(options, errors));
    application_.setWillTerminate([this] { delegate_->applicationWillTerminate(); });

    window_ = std::make_unique<SimulatedMailWindow>(simulated_.mail, simulated_.events, keyboard_->scanner);
    clicks_ = std::make_unique<MailWindowClicks>(*window_);
    WindowManager::setMailWindow(*window_);
    if (const auto choice = WindowManager::windowSystemChoice()) {
        systemLog_->write(*choice);
    }
    window_->addSimulationAction(QStringLiteral("Grant Accessibility Access"),
                                 [this] { simulated_.ax.setTrusted(true); });
    // The system's settings that Kestrova follows and Linux does not give.
    window_->addSimulationSetting(QStringLiteral("VoiceOver"),
                                  [this](bool on) { simulated_.workspace.setVoiceOver(on); });
    window_->addSimulationSetting(QStringLiteral("Reduce Motion"),
                                  [this](bool on) { simulated_.reduceMotion = on; });
    window_->addSimulationSetting(QStringLiteral("Slow Keys"),
                                  [this](bool on) { simulated_.setSlowKeys(on); });
    callLogTrim_ = dispatch_.mainQueue()->scheduleRepeating(callLogTrimInterval, callLogTrimInterval,
                                                            [this] { simulated_.ax.clearCallLog(); });
    keepInPlace_ = dispatch_.mainQueue()->scheduleRepeating(
        keepInPlaceInterval, Duration::milliseconds(100), [this, process, failing = false]() mutable {
            const RunningCopyLock::Place place = lock_ ? lock_->keepInPlace() : RunningCopyLock::Place::kept;
            if (place == RunningCopyLock::Place::takenByAnother) {
                // The runtime folder was made anew under this copy and a later start took the lock
                // there. Once that copy registered it runs on and this one ends; till then this one
                // does not register either, so that the other's launch finds no copy to hand over
                // to. A start that only tries the lock on its way to hand over to this copy never
                // registers.
                if (SingleInstance::otherInstance(process, running_) && !application_.isEnding()) {
                    systemLog_->write("Kestrova ends: another copy took its lock in its runtime folder");
                    application_.terminate();
                }
                return;
            }
            if (place == RunningCopyLock::Place::lost && !failing) {
                systemLog_->write("Kestrova cannot take its lock again; another start may run a second copy");
            }
            failing = place == RunningCopyLock::Place::lost;
            running_.keepRegistered();
        });
}

std::shared_ptr<DiagnosticsReportPresenter> DesktopProgram::reportWindow(const BundleFacts& bundle) {
    using platform::UserFolder::environment;
    auto email = std::make_shared<platform::XdgEmailService>(
        std::make_shared<platform::LinuxProcessRunner>(),
        platform::XdgEmailService::searchPath(environment("PATH")),
        dispatch_.makeSerialQueue("Kestrova.email", platform::QualityOfService::userInitiated),
        dispatch_.mainQueue());
    return DiagnosticsReportController::make({
        .makeView =
            [this] {
                return DiagnosticsReportWindow::makeView(
                    [this] { application_.terminate(); },
                    [](QWidget& window) { return std::make_unique<QtSavePanel>(window); });
            },
        .alerts = std::make_shared<QtAlerts>(),
        .email = std::move(email),
        .emailFolder = platform::PrivateFolder::resolve(DiagnosticsReportController::emailFolderName,
                                                        environment("XDG_RUNTIME_DIR"),
                                                        environment("XDG_CACHE_HOME"), environment("HOME")),
        .supportAddress = bundle.supportAddress,
        .timeZone = [] { return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()); },
    });
}

AppMakers DesktopProgram::makers(const Options& options, std::ostream& errors) {
    const auto screens = std::make_shared<QtScreens>();
    const std::shared_ptr<platform::FileUserDefaults> defaults = userDefaults(options, systemLog_);
    const std::optional<std::filesystem::path> cloudFolder = keyValueFolder(options);
    // Before anything stamps or syncs with the id that the settings file holds.
    MacIdentity::bindToMachine(*defaults, platform::LinuxMachineUser(), *systemLog_, cloudFolder);
    const std::filesystem::path stateFolder =
        ownFolder(options.logFolder, platform::StateDirectory::kestrova, "Kestrova");
    // Reports and session lines state the system the program runs on, and name the simulated Mail.
    const auto facts = std::make_shared<SystemDiagnosticsFacts>(SystemDiagnosticsFacts::Ports{
        options.bundle, simulated_.workspace, simulated_.files, machine_, *clock_,
        stateFolder / std::string(SystemDiagnosticsFacts::crashFolderName), "Simulated Mail"});
    // One for every place the user changes a setting, naming the one file they all write.
    const auto writes =
        std::make_shared<SettingsWriteAlert>(std::make_shared<QtAlerts>(), defaults->path().string());
    return {
        .pickers =
            [this, screens, defaults](const AppMembers&) {
                return pickerHub({schedule_, activation_, screens}, defaults, clock_);
            },
        .settings = [this, defaults](
                        const AppMembers&) { return SettingsStore::make(defaults, dispatch_.mainQueue()); },
        .snippets =
            [this, defaults](const AppMembers&) {
                snippetStore_ =
                    SnippetStore::make(defaults, clock_, dispatch_.mainQueue(), MacIdentity::newID);
                return std::make_shared<EngineSnippetStore>(snippetStore_);
            },
        .permission =
            [this, identity = identifier(options.bundle)](const AppMembers&) {
                return std::make_shared<AccessibilityPermission>(simulated_.ax, simulated_.runner,
                                                                 dispatch_.mainQueue(),
                                                                 platform::ProcessIdentity{identity});
            },
        .log =
            [this, stateFolder](const AppMembers&) {
                return std::make_shared<CommandLogWriter>(
                    stateFolder, dispatch_, std::make_shared<platform::SystemClock>(), systemLog_);
            },
        .helpPanel =
            [this, screens](const AppMembers&) {
                // To Kestrova the simulated Mail is another application: its windows' presses and
                // the keys that reach it past the tap are another application's.
                auto monitor = std::make_shared<QtEventMonitor>(
                    clock_,
                    QtEventMonitor::OtherApplications{
                        .ownsWindow =
                            [this](const QWidget& shown) { return window_ && window_->isMailWindow(&shown); },
                        .watchKeyDowns =
                            [this](std::function<void()> keyDown) {
                                return simulated_.events.watchTypedKeys(
                                    [keyDown = std::move(keyDown)](const platform::EventRef& event) {
                                        if (event->type() == platform::EventTypeCode::keyDown) {
                                            keyDown();
                                        }
                                    });
                            }});
                return HelpPanel::make(std::make_shared<HelpWindow>(),
                                       {schedule_, screens, std::move(monitor), activation_});
            },
        .selectModeRing = [](const AppMembers&) { return std::make_shared<RingWindowPanel>(); },
        .mailWatcher =
            [this](const AppMembers&) {
                return WindowListMailWatcher::make(
                    {simulated_.workspace, simulated_.events, dispatch_.mainQueue()});
            },
        .voiceOver =
            [this, screens, defaults](const AppMembers&) {
                auto tip =
                    VoiceOverTipPanel::make(std::make_shared<VoiceOverTipWindow>(), {schedule_, screens});
                return VoiceOverAssistant::make(
                    {std::shared_ptr<platform::Workspace>(std::shared_ptr<void>(), &simulated_.workspace),
                     defaults, std::make_shared<SilentAnnouncer>(), dispatch_.mainQueue()},
                    std::move(tip));
            },
        .updates =
            [this, defaults, bundle = options.bundle](const AppMembers&, UpdateControllerSetup setup) {
                return FrameworkUpdateController::make(
                    {defaults,
                     *schedule_,
                     notifications_,
                     *activation_,
                     // Nothing is ever downloaded here, so nothing waits to be installed and the idle
                     // check asks none of these but whether a window is open.
                     {[] { return 0.0; }, [] { return false; }, [this] { return ownWindowIsOpen(*window_); }},
                     FrameworkUpdateController::randomUuid,
                     [defaults](UpdateFrameworkDelegate&) {
                         return std::make_unique<IdleUpdateFramework>(defaults);
                     }},
                    {bundle.version, bundle.build, std::nullopt, std::nullopt}, std::move(setup));
            },
        .engine =
            [this](const AppMembers& made) {
                auto engine = MailEngine::make({simulated_.ax, *clock_, dispatch_, simulated_.events,
                                                simulated_.workspace, keyboard_->layouts, simulated_.hid,
                                                simulated_.mailState, simulated_.mailStrings(),
                                                simulated_.files, simulated_.system},
                                               made.pickers);
                engine->setSelectModeWorkflows(
                    std::make_shared<MailSelectModeActions>(simulated_.ax, *clock_,
                                                            engine->actions()->navigation()),
                    std::make_shared<MailSelectModeWatcher>(simulated_.ax, dispatch_.mainQueue(), *clicks_));
                engine->setPickerServices(
                    {nullptr, MailComposeWindow::maker({simulated_.ax, *clock_, simulated_.system})});
                engine->setUnsubscribeBlockWork(simulated_.unsubscribeBlockWork());
                return engine;
            },
        .onboarding =
            [this, defaults, writes, arguments = options.arguments,
             bundle = options.bundle](const AppMembers& made, OnboardingSetup setup) {
                auto card = CoachCardPanel::make(
                    {std::make_shared<CoachCardWindow>(), schedule_, std::make_shared<SilentAnnouncer>()});
                auto mover =
                    std::make_shared<DesktopMover>(*this, QtProcessFacts::current(arguments, bundle));
                auto controller = FirstRunController::make(
                    made.permission, std::move(setup),
                    {defaults,
                     schedule_,
                     dispatch_.mainQueue(),
                     std::make_shared<OnboardingHostWindows>(window_.get()),
                     std::move(card),
                     {[mover] { return mover->shouldOffer(); },
                      [mover](const std::function<void()>& willRelaunch,
                              std::function<void()> relaunchFailed) {
                          return mover->mover.offerAndMove(willRelaunch, std::move(relaunchFailed));
                      }},
                     {[this] { return loginItem_.registerItem(); },
                      [this] { return loginItem_.status() == LoginItem::Status::requiresApproval; },
                      [this] { loginItem_.openSettings(); }},
                     // This platform has no settings page for the grant: the simulated Mail's menu gives it.
                     [this](const std::string& url) { systemLog_->write("Kestrova: would open " + url); },
                     [this] {
                         window_->show();
                         window_->raise();
                         simulated_.events.setFrontmost(simulated_.mail.pid());
                     },
                     std::make_shared<QtAlerts>(),
                     systemLog_,
                     activation_,
                     made.updates,
                     writes,
                     [help = std::weak_ptr(made.helpPanel)] {
                         const std::shared_ptr<HelpPanel> held = help.lock();
                         return held && held->isVisible();
                     },
                     [this] { return keyboardIsElsewhere(window_.get()); }});
                // The card steps aside while the help overlay shows or another window has the
                // keyboard, and comes back once it closes or Mail's window has the keyboard again.
                const auto placeCard = [weak = std::weak_ptr(controller)] {
                    if (const auto held = weak.lock()) {
                        held->placeCard();
                    }
                };
                made.helpPanel->onVisibilityChange = placeCard;
                // Queued: the application names its active window once the focus has moved.
                QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window_.get(), placeCard,
                                 Qt::QueuedConnection);
                return controller;
            },
        .problems =
            [this](const AppMembers& made, ProblemMonitorSetup setup) {
                auto pill = ProblemPillPanel::make(std::make_shared<ProblemPillWindow>(),
                                                   {schedule_, std::make_shared<SilentAnnouncer>()});
                auto monitor =
                    PillProblemMonitor::make({made.permission,
                                              // Weakly: the watcher's change handler holds the monitor.
                                              [watcher = std::weak_ptr<MailWatcher>(made.mailWatcher)] {
                                                  const std::shared_ptr<MailWatcher> mail = watcher.lock();
                                                  return mail ? mail->snapshot() : MailSnapshot{};
                                              },
                                              std::move(pill), dispatch_.mainQueue(),
                                              [this] { return keyboardIsElsewhere(window_.get()); }},
                                             std::move(setup));
                // The pill steps aside while another window has the keyboard and comes back as soon
                // as Mail's window has it again, not at the next check. Queued as for the card.
                QObject::connect(
                    qGuiApp, &QGuiApplication::focusWindowChanged, window_.get(),
                    [weak = std::weak_ptr(monitor)] {
                        if (const auto held = weak.lock()) {
                            held->update();
                        }
                    },
                    Qt::QueuedConnection);
                return monitor;
            },
        .diagnostics =
            [this, facts, bundle = options.bundle](const AppMembers& made) {
                return DiagnosticsReports::make(
                    {made.engine, made.permission, made.log, facts,
                     // The simulated Mail answers whether it may be sent Apple events.
                     std::shared_ptr<platform::AutomationPermissions>(std::shared_ptr<void>(),
                                                                      &simulated_.scripts),
                     dispatch_.mainQueue(),
                     dispatch_.makeSerialQueue("Kestrova.diagnostics",
                                               platform::QualityOfService::userInitiated),
                     clock_},
                    made.settings, reportWindow(bundle));
            },
        .sync =
            [this, defaults, cloudFolder](const AppMembers& made) {
                return std::make_shared<EngineSettingsSync>(SettingsSync::make(
                    made.settings, defaults, clock_, dispatch_.mainQueue(),
                    cloudFolder && canHoldFolder(*cloudFolder), snippetStore_,
                    [this, defaults, folder = cloudFolder.value_or(std::filesystem::path())] {
                        // Each connection after the sync service has kept this machine's id.
                        return platform::DirectoryCloudStore::make(
                            folder, MacIdentity::macID(*defaults), clock_, dispatch_.mainQueue(), systemLog_,
                            SettingsSync::keyRank, SettingsSync::holdsValue);
                    },
                    systemLog_));
            },
        .settingsModels =
            [this, defaults, writes](const AppMembers& made, SettingsModelActions actions) {
                return SettingsPaneModels::make(
                    {made.settings, std::make_shared<EngineMailReads>(made.engine), made.permission,
                     made.updates, made.log, made.sync, made.snippets, std::move(actions)},
                    {dispatch_.mainQueue(), *clock_, *defaults, *systemLog_, keyMonitor_, loginItem_,
                     icu::Locale::getDefault(), std::make_shared<QtAlerts>(), writes});
            },
        .settingsWindow =
            [this, defaults, screens, version = facts->kestrovaVersion()](const AppMembers& made) {
                const auto terminate = [this] { application_.terminate(); };
                auto window = SettingsWindowController::make(
                    made.settingsModels, {dispatch_.mainQueue(), defaults, screens},
                    SettingsWindow::maker(standardPanes({*clock_, icu::Locale::getDefault(), terminate,
                                                         version, revealFolder, simulated_.system}),
                                          terminate));
                // The Keymap pane's key caps are the layout's: a new layout draws them again.
                settingsFollowLayout_ = keyboard_->layouts.observeInputSourceChanges(
                    dispatch_.mainQueue(), [shown = std::weak_ptr(window)] {
                        if (const auto controller = shown.lock()) {
                            controller->refreshSoon();
                        }
                    });
                return window;
            },
        .statusMenu =
            [this, writes](const AppMembers& made, StatusMenuSetup setup) {
                return StatusMenu::make(
                    {std::make_shared<TrayStatusItem>(),
                     [engine = made.engine] { return engine->currentContextLabel(); },
                     simulated_.system.operatingSystemVersion().major, [this] { application_.terminate(); }},
                    {made.settings, made.permission, made.updates, writes}, std::move(setup));
            },
        .feedback =
            [this, screens](const AppMembers&) {
                auto panel = FeedbackPanel::make(
                    std::make_shared<SlotWindow>(),
                    {schedule_, screens, std::make_shared<DesktopSystemPreferences>([this] {
                         return simulated_.reduceMotion || platform::DesktopAnimations::turnedOff();
                     })});
                return FeedbackCenter::make(std::move(panel),
                                            {schedule_, std::make_shared<SilentAnnouncer>()});
            },
        .messageLinks =
            [this](const AppMembers& made) {
                return MessageLinks::make(
                    {std::make_shared<AppleScriptMessageIDSource>(simulated_.ax, *clock_,
                                                                  simulated_.workspace, simulated_.scripts),
                     dispatch_, pasteboard_, opener_},
                    made.feedback);
            },
        .diagnosticsFacts = facts,
        .dumpMode = std::make_shared<StructureDumpMode>(application_, errors),
        .alerts = std::make_shared<QtAlerts>(),
        .snoozeClock = [this] { return platform::presentSnoozeClock(*clock_); },
    };
}

bool DesktopProgram::launch() {
    delegate_->applicationDidFinishLaunching();
    if (application_.isEnding()) {
        return false;
    }
    // A later start opens the simulated Mail again as well, which brings back its window when it
    // was closed or minimised; the Settings window that start asks for, shown first, comes back
    // above it. Heard after the delegate, which hears what was asked during the launch.
    DistributedNotificationCenter& requests =
        requests_ ? static_cast<DistributedNotificationCenter&>(*requests_) : notifications_;
    requests.observe(showSettingsRequest_, [this](const std::vector<std::string>&) {
        if (window_->openAgain()) {
            delegate_->settingsWindow()->show(std::nullopt);
        }
    });
    return true;
}

const LayoutScanner& DesktopProgram::keyboardLayout() const {
    return keyboard_->scanner;
}

DesktopProgram::~DesktopProgram() {
    // The engine's tap and work end before the queues they run on; stopping twice does no harm.
    if (delegate_->hasEngine() && delegate_->permission()->isTrusted()) {
        delegate_->engine()->stop();
    }
    // The simulated Mail's queues hold their work past their owners; none may run once they go.
    dispatch_.close();
}

} // namespace kestrova::ui
