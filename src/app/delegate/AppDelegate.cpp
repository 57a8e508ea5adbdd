/*
 * Launch runs in one fixed order: decide whether this process goes on, wire the engine, wait for
 * trust, then build onboarding, the problem monitor, the Mail watcher, the Settings window and the
 * status menu. Makers are handed made_, the shared record of members, so each finds only what
 * earlier steps have filled in, and many callbacks copy a member's pointer when they are
 * installed. The engine, sync, feedback and message links are made on first use by their
 * accessors. The updater and onboarding start and stop the engine through two gated methods that
 * do nothing until the status menu exists.
 */
#include "app/delegate/AppDelegate.hpp"

#include "app/diagnostics/DiagnosticsReports.hpp"
#include "app/diagnostics/DumpMode.hpp"
#include "app/feedback/FeedbackCenter.hpp"
#include "app/feedback/VoiceOverAssist.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/links/MessageLinks.hpp"
#include "app/onboarding/MailWatcher.hpp"
#include "app/onboarding/OnboardingController.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/ports/Activation.hpp"
#include "app/ports/Application.hpp"
#include "app/ports/DistributedNotificationCenter.hpp"
#include "app/settings/AppSettingsSync.hpp"
#include "app/settings/AppSnippetStore.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "app/status/ProblemMonitor.hpp"
#include "app/status/StatusMenuController.hpp"
#include "app/updates/UpdateController.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"

#include <algorithm>

namespace kestrova {

// Shared ownership is what lets the callbacks use weak_from_this(). That pointer is still empty
// while the constructor runs, so wiring waits for applicationDidFinishLaunching().
std::shared_ptr<AppDelegate> AppDelegate::make(Ports ports, AppMakers makers) {
    return std::make_shared<AppDelegate>(Passkey{}, std::move(ports), std::move(makers));
}

// The order of the makers matters: each receives made_ as filled so far, and one that reads a
// member assigned further down would find it null.
AppDelegate::AppDelegate(Passkey, Ports ports, AppMakers makers)
    : ports_(std::move(ports)), makers_(std::move(makers)) {
    made_.pickers = makers_.pickers(made_);
    made_.settings = makers_.settings(made_);
    made_.snippets = makers_.snippets(made_);
    made_.permission = makers_.permission(made_);
    made_.log = makers_.log(made_);
    made_.helpPanel = makers_.helpPanel(made_);
    made_.selectModeRing = makers_.selectModeRing(made_);
    made_.mailWatcher = makers_.mailWatcher(made_);
    made_.voiceOver = makers_.voiceOver(made_);
}

// The next argument is taken whatever it looks like: {"app", "--dump-ax", "out.txt"} gives
// "out.txt", and {"app", "--dump-ax", "--dump-ax"} gives "--dump-ax".
std::optional<std::string> AppDelegate::dumpAXPath(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), dumpArgument);
    if (flag == arguments.end() || std::next(flag) == arguments.end()) {
        return std::nullopt;
    }
    return *std::next(flag);
}

// The maker sees made_ as it stands at the first call, so calling this earlier changes what the
// engine can be built from. Later calls return the same member.
const std::shared_ptr<MailEngine>& AppDelegate::engine() {
    if (!made_.engine) {
        made_.engine = makers_.engine(made_);
    }
    return made_.engine;
}

const std::shared_ptr<AppSettingsSync>& AppDelegate::sync() {
    if (!made_.sync) {
        made_.sync = makers_.sync(made_);
    }
    return made_.sync;
}

const std::shared_ptr<FeedbackCenter>& AppDelegate::feedback() {
    if (!made_.feedback) {
        made_.feedback = makers_.feedback(made_);
    }
    return made_.feedback;
}

const std::shared_ptr<MessageLinks>& AppDelegate::messageLinks() {
    if (!made_.messageLinks) {
        // Called for its effect: it fills made_.feedback, so the maker on the next line does not
        // find it null.
        feedback();
        made_.messageLinks = makers_.messageLinks(made_);
    }
    return made_.messageLinks;
}

// The locked pointer is held until the action returns, so the delegate cannot be destroyed in the
// middle of it.
std::function<void()> AppDelegate::weakly(void (AppDelegate::*action)()) {
    return [self = weak_from_this(), action] {
        if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
            ((*delegate).*action)();
        }
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    // After this early return the updater, onboarding, Settings window and status menu stay null,
    // so methods the system may still call must test for them or use only what the constructor
    // made.
    if (!takesOver()) {
        return;
    }
    made_.updates = makers_.updates(
        made_, UpdateControllerSetup{.willRelaunch = weakly(&AppDelegate::stopEngineIfReady),
                                     .relaunchAbandoned = weakly(&AppDelegate::startEngineIfReady)});
    wireEngine();
    made_.voiceOver->start();
    // Weakly: a tick already queued when the delegate goes must not keep its engine, which works
    // through ports that go with the delegate's owner.
    made_.permission->whenTrusted([engine = std::weak_ptr<MailEngine>(engine())] {
        // An engine that is gone answers true, the same as a start() that reported success.
        const std::shared_ptr<MailEngine> held = engine.lock();
        return !held || held->start();
    });
    makeOnboardingAndProblems();
    watchMail();
    makeSettingsWindow();
    makeStatusMenu();
    // Must follow makeSettingsWindow(), because the handler copies the window's pointer now;
    // installed earlier, it would keep a null one.
    SingleInstance::onShowSettingsRequest(ports_.notifications, ports_.process.bundle,
                                          [window = made_.settingsWindow, &activation = ports_.activation](
                                              const std::optional<std::string>& token) {
                                              // The token is adopted before the window is shown,
                                              // so that it is already in place when the window
                                              // appears.
                                              if (token) {
                                                  activation.adoptActivationToken(*token);
                                              }
                                              window->show(std::nullopt);
                                          });
    SingleInstance::onOpenURLsRequest(ports_.notifications, ports_.process.bundle,
                                      [self = weak_from_this()](const std::vector<std::string>& urls) {
                                          if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
                                              delegate->open(urls);
                                          }
                                      });
    made_.onboarding->advance();
    // Onboarding can be finished while trust is missing, for example when it was withdrawn later;
    // the sheet is then opened directly.
    if (made_.onboarding->isFinished() && !made_.permission->isTrusted()) {
        made_.onboarding->showAccessibilitySheet();
    }
    // Started only after makeSettingsWindow() has installed the status handler, so that the first
    // status reaches the settings models.
    sync()->start();
    // The system hands the URLs the program was started with over once launch is through.
    if (const std::vector<std::string> urls = SingleInstance::urlArguments(ports_.process.arguments);
        !urls.empty()) {
        open(urls);
    }
}

bool AppDelegate::takesOver() {
    // Tested before the search for another instance, so a dump also runs while another copy is
    // open. The engine is passed as a function and is made only if the dump asks for it.
    if (const std::optional<std::string> path = dumpAXPath(ports_.process.arguments)) {
        makers_.dumpMode->run(*path, *made_.permission, [this]() -> MailEngine& { return *engine(); });
        return false;
    }
    if (const auto other = SingleInstance::otherInstance(ports_.process, ports_.runningApplications)) {
        ports_.activation.yieldActivation(other->pid);
        // The system would hand URLs to the running copy itself instead of starting another.
        handedOver_ = SingleInstance::handOver(ports_.process, ports_.notifications);
        // With a request handed over, this copy quits in the normal way; without one it exits with
        // status 1, so whoever started it can tell.
        if (handedOver_->request) {
            ports_.application.terminate();
        } else {
            ports_.application.exit(1);
        }
        return false;
    }
    return true;
}

/// Launch steps 4 to 8: the engine's settings and delegate, the settings listener, the Command
/// Log and the picker setups.
void AppDelegate::wireEngine() {
    // Settings go in before whenTrusted() is called at launch, so the engine does not start
    // without them.
    engine()->setSettings(made_.settings->current());
    made_.settings->setOnChange([self = weak_from_this()](const KestrovaSettings& settings) {
        if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
            delegate->settingsChanged(settings);
        }
    });
    made_.engine->setDelegate(weak_from_this());
    startCommandLog();
    // The picker hub lives as long as the delegate, so the setups need not hold it.
    made_.pickers->setPaletteSetup([this] {
        return Pickers::PaletteSetup{made_.engine->effectiveKeymap(), made_.engine->keyboardLayout()};
    });
    made_.pickers->setSnippetSetup([this] {
        return Pickers::SnippetSetup{made_.snippets->library(), made_.snippets->recentIDs(),
                                     made_.engine->effectiveKeymap(), made_.engine->keyboardLayout()};
    });
}

/// Launch steps 11 and 12.
void AppDelegate::makeOnboardingAndProblems() {
    made_.onboarding = makers_.onboarding(
        made_, OnboardingSetup{.keymap = [engine = made_.engine] { return engine->effectiveKeymap(); },
                               .startEngine = weakly(&AppDelegate::startEngineIfReady),
                               .stopEngine = weakly(&AppDelegate::stopEngineIfReady)});
    // The declined mark is cleared before advance(), so that onboarding moves on without it.
    // Nothing is resumed while the accessibility window is open or once onboarding is finished.
    const auto regained = [self = weak_from_this(), onboarding = made_.onboarding] {
        if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
            delegate->startEngineIfReady();
        }
        if (onboarding->accessibilityDeclined() && !onboarding->isAccessibilityWindowOpen() &&
            !onboarding->isFinished()) {
            onboarding->setAccessibilityDeclined(false);
            onboarding->advance();
        }
    };
    // Unlike the callbacks beside it, wasTrusted is a value read once, here: the trust from which
    // the monitor starts.
    made_.problems = makers_.problems(
        made_, ProblemMonitorSetup{
                   .onboardingFinished = [onboarding = made_.onboarding] { return onboarding->isFinished(); },
                   .openAccessibilitySheet = [onboarding =
                                                  made_.onboarding] { onboarding->showAccessibilitySheet(); },
                   .accessibilityRegained = regained,
                   .wasTrusted = made_.permission->isTrusted()});
}

/// Launch step 13.
void AppDelegate::watchMail() {
    made_.mailWatcher->setOnChange(
        [onboarding = made_.onboarding, problems = made_.problems](const MailSnapshot& snapshot) {
            // The snapshot goes in first, so the coach card and the problem update below come
            // after onboarding has the new state.
            onboarding->setLatestMailSnapshot(snapshot);
            // The card needs a frame to be placed by, so it is hidden also when Mail is frontmost
            // but reports no window.
            if (onboarding->hasCoachContent() && snapshot.isFrontmost && snapshot.windowFrame) {
                onboarding->showCoachCard(*snapshot.windowFrame);
            } else {
                onboarding->hideCoachCard();
            }
            problems->update();
        });
    made_.mailWatcher->start();
    made_.problems->start();
}

/// Launch steps 14 and 15.
void AppDelegate::makeSettingsWindow() {
    made_.diagnostics = makers_.diagnostics(made_);
    // Called for its effect: made_.sync is used directly below and would otherwise be null if
    // nothing had asked for it yet.
    sync();
    made_.settingsModels = makers_.settingsModels(
        made_,
        SettingsModelActions{
            .grantAccessibility = [onboarding = made_.onboarding] { onboarding->showAccessibilitySheet(); },
            .createDiagnosticsReport = [reports = made_.diagnostics] { reports->create(); }});
    made_.settingsWindow = makers_.settingsWindow(made_);
    // Weakly: the models hold the sync service, which holds this handler; the delegate keeps the
    // models.
    made_.sync->setOnStatusChange(
        [weakModels = std::weak_ptr(made_.settingsModels)](const SyncStatus& status) {
            if (const std::shared_ptr<SettingsPaneModels> models = weakModels.lock()) {
                models->system->setSyncStatus(status);
                models->snippets->refresh();
            }
        });
    // Held weakly: the window's models hold the engine, which holds the pickers.
    made_.pickers->setPaletteOpenSettings([window = std::weak_ptr(made_.settingsWindow)] {
        if (const std::shared_ptr<SettingsWindow> shown = window.lock()) {
            shown->show(std::nullopt);
        }
    });
    made_.pickers->setSnippetsOpenSettings([window = std::weak_ptr(made_.settingsWindow)] {
        if (const std::shared_ptr<SettingsWindow> shown = window.lock()) {
            shown->show(SettingsPaneID::snippets);
        }
    });
}

/// Launch step 16: from here on the engine may be started and stopped on others' behalf.
void AppDelegate::makeStatusMenu() {
    // The engine gates test this pointer, so they stay closed until the maker has returned.
    made_.statusMenu = makers_.statusMenu(
        made_,
        StatusMenuSetup{
            .grantAccessibility = [onboarding = made_.onboarding] { onboarding->showAccessibilitySheet(); },
            .openSettings =
                [window = made_.settingsWindow](std::optional<SettingsPaneID> pane) { window->show(pane); }});
}

void AppDelegate::settingsChanged(const KestrovaSettings& settings) {
    sync()->settingsChanged(settings);
    // This and the keymap below are read before the log and engine take the new settings; read
    // afterwards, they could no longer show a change.
    const bool logSwitchedOn = settings.commandLogEnabled && !made_.log->isEnabled();
    const BaseKeymap keymapBefore = engine()->settings().keymap;
    made_.engine->setSettings(settings);
    made_.log->setEnabled(settings.commandLogEnabled);
    // A change can arrive during launch, before the window or the status menu is made, hence the
    // null tests here and below.
    if (made_.settingsWindow) {
        made_.settingsWindow->models().settings->settingsChanged(settings);
    }
    if (made_.statusMenu && made_.statusMenu->isItemVisible() != settings.showsMenuBarIcon) {
        made_.statusMenu->setItemVisible(settings.showsMenuBarIcon);
    }
    if (made_.statusMenu && made_.statusMenu->itemLooksEnabled() != settings.isEnabled) {
        made_.statusMenu->setItemLooksEnabled(settings.isEnabled);
    }
    // Switching the log on writes a line at once and clears the pending mark. A keymap change
    // alone writes one only when none is pending, since the pending line is still to come. This
    // follows setEnabled(), so the log is already on when the line is written.
    if (logSwitchedOn || (settings.keymap != keymapBefore && !sessionLinePending_)) {
        sessionLinePending_ = false;
        writeSessionLine();
    }
}

void AppDelegate::open(const std::vector<std::string>& urls) {
    messageLinks()->handle(urls);
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    if (made_.settingsWindow) {
        made_.settingsWindow->show(std::nullopt);
    }
    return false;
}

void AppDelegate::applicationWillTerminate() {
    // Snippets are made in the constructor, so this works even when launch ended early; the engine
    // stop after it then does nothing.
    made_.snippets->flushUploads();
    stopEngineIfReady();
}

void AppDelegate::startEngineIfReady() {
    if (made_.permission->isTrusted() && made_.statusMenu) {
        engine()->start();
    }
}

void AppDelegate::stopEngineIfReady() {
    // The test comes before engine(), which would otherwise make an engine merely to stop it, as
    // in a process that handed over at launch.
    if (made_.permission->isTrusted() && made_.statusMenu) {
        engine()->stop();
    }
}

} // namespace kestrova
