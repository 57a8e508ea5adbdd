#include "app/delegate/AppDelegate.hpp"

#include "app/instance/SingleInstance.hpp"

#include <algorithm>

namespace kestrova {

std::shared_ptr<AppDelegate> AppDelegate::make(Ports ports, Factory factory) {
    return std::make_shared<AppDelegate>(Passkey{}, std::move(ports), std::move(factory));
}

AppDelegate::AppDelegate(Passkey, Ports ports, Factory factory)
    : ports_(std::move(ports)), factory_(std::move(factory)), pickers_(factory_.pickers()),
      settings_(factory_.settings()), snippets_(factory_.snippets()), permission_(factory_.permission()),
      log_(factory_.log()), helpPanel_(factory_.helpPanel()), selectModeRing_(factory_.selectModeRing()),
      mailWatcher_(factory_.mailWatcher()), voiceOver_(factory_.voiceOver()) {}

std::optional<std::string> AppDelegate::dumpAXPath(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), dumpArgument);
    if (flag == arguments.end() || std::next(flag) == arguments.end()) {
        return std::nullopt;
    }
    return *std::next(flag);
}

const std::shared_ptr<MailEngine>& AppDelegate::engine() {
    if (!engine_) {
        engine_ = factory_.engine(pickers_);
    }
    return engine_;
}

const std::shared_ptr<AppSettingsSync>& AppDelegate::sync() {
    if (!sync_) {
        sync_ = factory_.sync(settings_, snippets_);
    }
    return sync_;
}

const std::shared_ptr<FeedbackCenter>& AppDelegate::feedback() {
    if (!feedback_) {
        feedback_ = factory_.feedback();
    }
    return feedback_;
}

const std::shared_ptr<MessageLinks>& AppDelegate::messageLinks() {
    if (!messageLinks_) {
        messageLinks_ = factory_.messageLinks(feedback());
    }
    return messageLinks_;
}

std::function<void()> AppDelegate::weakly(void (AppDelegate::*action)()) {
    return [self = weak_from_this(), action] {
        if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
            ((*delegate).*action)();
        }
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    if (!takesOver()) {
        return;
    }
    updates_ = factory_.updates({.willRelaunch = weakly(&AppDelegate::stopEngineIfReady),
                                 .relaunchAbandoned = weakly(&AppDelegate::startEngineIfReady)});
    wireEngine();
    voiceOver_->start();
    // Weakly: a tick already queued when the delegate goes must not keep its engine, which works
    // through ports that go with the delegate's owner.
    permission_->whenTrusted([engine = std::weak_ptr<MailEngine>(engine())] {
        const std::shared_ptr<MailEngine> held = engine.lock();
        return !held || held->start();
    });
    makeOnboardingAndProblems();
    watchMail();
    makeSettingsWindow();
    makeStatusMenu();
    SingleInstance::onShowSettingsRequest(ports_.notifications, ports_.process.bundle,
                                          [window = settingsWindow_] { window->show(std::nullopt); });
    SingleInstance::onOpenURLsRequest(ports_.notifications, ports_.process.bundle,
                                      [self = weak_from_this()](const std::vector<std::string>& urls) {
                                          if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
                                              delegate->open(urls);
                                          }
                                      });
    onboarding_->advance();
    if (onboarding_->isFinished() && !permission_->isTrusted()) {
        onboarding_->showAccessibilitySheet();
    }
    sync()->start();
    // The system hands the URLs the program was started with over once launch is through.
    if (const std::vector<std::string> urls = SingleInstance::urlArguments(ports_.process.arguments);
        !urls.empty()) {
        open(urls);
    }
}

bool AppDelegate::takesOver() {
    if (const std::optional<std::string> path = dumpAXPath(ports_.process.arguments)) {
        factory_.dumpMode->run(*path, *permission_, [this]() -> MailEngine& { return *engine(); });
        return false;
    }
    if (const auto other = SingleInstance::otherInstance(ports_.process, ports_.runningApplications)) {
        ports_.activation.yieldActivation(other->pid);
        // The system would hand URLs to the running copy itself instead of starting another.
        handedOver_ = SingleInstance::handOver(ports_.process, ports_.notifications);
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
    engine()->setSettings(settings_->current());
    settings_->setOnChange([self = weak_from_this()](const KestrovaSettings& settings) {
        if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
            delegate->settingsChanged(settings);
        }
    });
    engine_->setDelegate(weak_from_this());
    startCommandLog();
    // The picker hub lives as long as the delegate, so the setups need not hold it.
    pickers_->setPaletteSetup([this] {
        return Pickers::PaletteSetup{engine_->effectiveKeymap(), engine_->keyboardLayout()};
    });
    pickers_->setSnippetSetup([this] {
        return Pickers::SnippetSetup{snippets_->library(), snippets_->recentIDs(), engine_->effectiveKeymap(),
                                     engine_->keyboardLayout()};
    });
}

/// Launch steps 11 and 12.
void AppDelegate::makeOnboardingAndProblems() {
    onboarding_ = factory_.onboarding(permission_, updates_,
                                      {.keymap = [engine = engine_] { return engine->effectiveKeymap(); },
                                       .startEngine = weakly(&AppDelegate::startEngineIfReady),
                                       .stopEngine = weakly(&AppDelegate::stopEngineIfReady)});
    const auto regained = [self = weak_from_this(), onboarding = onboarding_] {
        if (const std::shared_ptr<AppDelegate> delegate = self.lock()) {
            delegate->startEngineIfReady();
        }
        if (onboarding->accessibilityDeclined() && !onboarding->isAccessibilityWindowOpen() &&
            !onboarding->isFinished()) {
            onboarding->setAccessibilityDeclined(false);
            onboarding->advance();
        }
    };
    problems_ = factory_.problems(
        permission_, mailWatcher_,
        {.onboardingFinished = [onboarding = onboarding_] { return onboarding->isFinished(); },
         .openAccessibilitySheet = [onboarding = onboarding_] { onboarding->showAccessibilitySheet(); },
         .accessibilityRegained = regained,
         .wasTrusted = permission_->isTrusted()});
}

/// Launch step 13.
void AppDelegate::watchMail() {
    mailWatcher_->setOnChange([onboarding = onboarding_, problems = problems_](const MailSnapshot& snapshot) {
        onboarding->setLatestMailSnapshot(snapshot);
        if (onboarding->hasCoachContent() && snapshot.isFrontmost && snapshot.windowFrame) {
            onboarding->showCoachCard(*snapshot.windowFrame);
        } else {
            onboarding->hideCoachCard();
        }
        problems->update();
    });
    mailWatcher_->start();
    problems_->start();
}

/// Launch steps 14 and 15.
void AppDelegate::makeSettingsWindow() {
    const std::shared_ptr<DiagnosticsReports> reports =
        factory_.diagnostics(engine_, settings_, permission_, log_);
    const std::shared_ptr<SettingsModel> model = factory_.settingsModel(
        settings_, engine_, permission_, updates_, log_, sync(), snippets_,
        {.grantAccessibility = [onboarding = onboarding_] { onboarding->showAccessibilitySheet(); },
         .createDiagnosticsReport = [reports] { reports->create(); }});
    settingsWindow_ = factory_.settingsWindow(model);
    sync_->setOnStatusChange([model](const SyncStatus& status) {
        model->setSyncStatus(status);
        model->refreshSnippets();
    });
    // Held weakly: the window's model holds the engine, which holds the pickers.
    pickers_->setPaletteOpenSettings([window = std::weak_ptr(settingsWindow_)] {
        if (const std::shared_ptr<SettingsWindow> shown = window.lock()) {
            shown->show(std::nullopt);
        }
    });
    pickers_->setSnippetsOpenSettings([window = std::weak_ptr(settingsWindow_)] {
        if (const std::shared_ptr<SettingsWindow> shown = window.lock()) {
            shown->show(SettingsModel::Pane::snippets);
        }
    });
}

/// Launch step 16: from here on the engine may be started and stopped on others' behalf.
void AppDelegate::makeStatusMenu() {
    statusMenu_ = factory_.statusMenu(
        engine_, settings_, permission_, updates_,
        {.grantAccessibility = [onboarding = onboarding_] { onboarding->showAccessibilitySheet(); },
         .openSettings =
             [window = settingsWindow_](std::optional<SettingsModel::Pane> pane) { window->show(pane); }});
}

void AppDelegate::settingsChanged(const KestrovaSettings& settings) {
    sync()->settingsChanged(settings);
    const bool logSwitchedOn = settings.commandLogEnabled && !log_->isEnabled();
    const BaseKeymap keymapBefore = engine()->settings().keymap;
    engine_->setSettings(settings);
    log_->setEnabled(settings.commandLogEnabled);
    if (settingsWindow_) {
        settingsWindow_->model().settingsChanged(settings);
    }
    if (statusMenu_ && statusMenu_->isItemVisible() != settings.showsMenuBarIcon) {
        statusMenu_->setItemVisible(settings.showsMenuBarIcon);
    }
    if (logSwitchedOn || (settings.keymap != keymapBefore && !sessionLinePending_)) {
        sessionLinePending_ = false;
        writeSessionLine();
    }
}

void AppDelegate::open(const std::vector<std::string>& urls) {
    messageLinks()->handle(urls);
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    if (settingsWindow_) {
        settingsWindow_->show(std::nullopt);
    }
    return false;
}

void AppDelegate::applicationWillTerminate() {
    snippets_->flushUploads();
    stopEngineIfReady();
}

void AppDelegate::startEngineIfReady() {
    if (permission_->isTrusted() && statusMenu_) {
        engine()->start();
    }
}

void AppDelegate::stopEngineIfReady() {
    if (permission_->isTrusted() && statusMenu_) {
        engine()->stop();
    }
}

} // namespace kestrova
