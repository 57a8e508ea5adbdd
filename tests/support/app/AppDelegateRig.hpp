/*
 * Builds a complete application delegate for a test, drives it and reads back what happened.
 * `makers()` gives the delegate a factory for each member; every factory notes its call in the
 * journal, so a test can check the order in which members are asked for. Objects that need the
 * delegate's setup are made inside the factories and kept in the rig's fields as well, where they
 * stay null until then. The helpers that go through `delegate` need `make()` or `launch()` first.
 * Teardown runs in the destructor's order, while the scheduler they all share still exists.
 */
#pragma once

// The application delegate with its real settings store, Accessibility permission, Command Log
// writer and Mail engine over the simulated platform (no Mail running), recording stand-ins for
// every other member and for the app's ports, all on the virtual clock.

#include "app/delegate/AppDelegate.hpp"
#include "app/diagnostics/DiagnosticsReports.hpp"
#include "app/feedback/FeedbackCenter.hpp"
#include "app/help/HelpPanel.hpp"
#include "app/links/MessageLinks.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "app/settings/EngineMailReads.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "platform/clock/PresentSnoozeClock.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/app/FakeApplication.hpp"
#include "support/app/FakeEventMonitor.hpp"
#include "support/app/FakeFeedbackView.hpp"
#include "support/app/FakeHelpWindow.hpp"
#include "support/app/FakeNotificationCenter.hpp"
#include "support/app/FakeRunningApplications.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/FakeSettingsPorts.hpp"
#include "support/app/FakeURLOpener.hpp"
#include "support/app/Journal.hpp"
#include "support/app/RecordingActivation.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/app/RecordingDiagnosticsFacts.hpp"
#include "support/app/RecordingDiagnosticsPorts.hpp"
#include "support/app/RecordingDumpMode.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "support/app/RecordingMailWatcher.hpp"
#include "support/app/RecordingMessageIDSource.hpp"
#include "support/app/RecordingOnboarding.hpp"
#include "support/app/RecordingPasteboard.hpp"
#include "support/app/RecordingPickers.hpp"
#include "support/app/RecordingProblems.hpp"
#include "support/app/RecordingRing.hpp"
#include "support/app/RecordingSettingsWindow.hpp"
#include "support/app/RecordingSnippets.hpp"
#include "support/app/RecordingStatusMenu.hpp"
#include "support/app/RecordingSync.hpp"
#include "support/app/RecordingUpdates.hpp"
#include "support/app/RecordingVoiceOver.hpp"
#include "support/engine/EnginePorts.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::fixtures {

struct AppDelegateRig {
    static constexpr std::int32_t ownPid = 500;
    static constexpr const char* bundleIdentifier = "org.tallowmere.Kestrova";

    /// `center` is shared with another copy in the same test; by default the rig has its own.
    explicit AppDelegateRig(
        std::shared_ptr<FakeNotificationCenter> center = std::make_shared<FakeNotificationCenter>(),
        std::shared_ptr<FakeRunningApplications> running = std::make_shared<FakeRunningApplications>())
        : center(std::move(center)), runningApplications(std::move(running)) {
        // The entry is appended to whatever a list passed in already holds, so a test can put
        // another copy of the app there beforehand.
        runningApplications->applications.push_back(
            {ownPid, bundleIdentifier, "/Applications/Kestrova.app", false});
    }
    // The makers capture `this`, and many fields are built from references to their neighbours, so
    // a copied rig would still point into the first one.
    AppDelegateRig(const AppDelegateRig&) = delete;
    AppDelegateRig& operator=(const AppDelegateRig&) = delete;
    // Everything is released by hand rather than left to the members' own destruction, so that the
    // order is explicit and the scheduler can run once more afterwards. `mailWatcher`, `sync` and
    // `pickers` are created with the rig and can be used here even if the delegate was never made.
    ~AppDelegateRig() {
        delegate.reset();
        // The stand-ins keep the callbacks the delegate handed them, and through them the engine:
        // drop them so that the engine goes while the scheduler still runs its work.
        mailWatcher->onChange = nullptr;
        sync->statusChanged = nullptr;
        pickers->paletteOpenSettings = nullptr;
        pickers->snippetsOpenSettings = nullptr;
        // These are filled in by the makers, so some or all may be null when a test stops at
        // `make()` or earlier; resetting a null pointer does nothing.
        updates.reset();
        onboarding.reset();
        problems.reset();
        models.reset();
        reports.reset();
        settingsWindow.reset();
        statusMenu.reset();
        // Work queued before or during the teardown still finds the rig's fields alive here. Left
        // for later, it could outlast the objects it refers to.
        scheduler.runUntilIdle();
    }

    /// Init: the delegate and the members it makes at once.
    AppDelegate& make() {
        // The makers passed here capture the rig, so the delegate must not be used once the rig is
        // gone.
        delegate = AppDelegate::make(
            {application, *runningApplications, notifications, activation, scheduler.mainQueue(), process},
            makers());
        return *delegate;
    }
    /// Init, then the launch sequence.
    AppDelegate& launch() {
        make().applicationDidFinishLaunching();
        return *delegate;
    }

    // Each maker is handed the members made so far, and several depend on earlier ones: the engine
    // takes the pickers, the settings models take the settings, engine, permission, updates, log,
    // sync and snippets, and the settings window takes the models. A change in the delegate's
    // order of creation must keep these available.
    AppMakers makers() {
        // Designated initialisers have to follow the order in which `AppMakers` declares its
        // fields, so a new maker goes in at the matching place.
        return {
            .pickers = made("pickers", pickers),
            .settings =
                [this](const AppMembers&) {
                    journal.note("make settings");
                    // `defaults` exists as soon as the rig does, so a test can store values in it
                    // before calling `make()`.
                    return SettingsStore::make(defaults, scheduler.mainQueue());
                },
            .snippets = made("snippets", snippets),
            .permission =
                [this](const AppMembers&) {
                    journal.note("make permission");
                    return std::make_shared<AccessibilityPermission>(
                        fake, runner, scheduler.mainQueue(), platform::ProcessIdentity{bundleIdentifier});
                },
            .log =
                [this](const AppMembers&) {
                    journal.note("make log");
                    // `logEntries()` reads `commands.jsonl` from this same folder, so the two
                    // paths have to change together.
                    return std::make_shared<CommandLogWriter>(root.path() / "Logs", scheduler, clock(),
                                                              systemLog);
                },
            .helpPanel = made("helpPanel", helpPanel),
            .selectModeRing = made("selectModeRing", ring),
            .mailWatcher = made("mailWatcher", mailWatcher),
            .voiceOver = made("voiceOver", voiceOver),
            .updates =
                [this](const AppMembers&, UpdateControllerSetup setup) {
                    journal.note("make updates");
                    // The assignment both keeps and returns the pointer, so the test and the
                    // delegate hold the same object. The other makers that assign to a field work
                    // the same way.
                    return updates = std::make_shared<RecordingUpdates>(std::move(setup));
                },
            .engine =
                [this](const AppMembers& made) {
                    // Inside this maker `made` is the parameter with the members so far; it hides
                    // the rig's own `made()` function.
                    journal.note("make engine");
                    return MailEngine::make(enginePorts(*this, scheduler, scheduler, noMailStrings()),
                                            made.pickers);
                },
            .onboarding =
                [this](const AppMembers&, OnboardingSetup setup) {
                    // Whether the engine was started by then shows that trust was asked for first.
                    journal.note(fmt::format("make onboarding, {} tap", events.liveTapCount()));
                    onboarding = std::make_shared<RecordingOnboarding>(journal, std::move(setup));
                    onboarding->finished = onboardingFinished;
                    return onboarding;
                },
            .problems =
                [this](const AppMembers&, ProblemMonitorSetup setup) {
                    journal.note("make problems");
                    return problems = std::make_shared<RecordingProblems>(journal, std::move(setup));
                },
            .diagnostics =
                [this](const AppMembers& made) {
                    journal.note("make diagnostics");
                    // The reports get the main queue and a serial queue of their own, both from
                    // the simulated scheduler, so their work advances with the test's virtual
                    // clock.
                    return reports = DiagnosticsReports::make(
                               {made.engine, made.permission, made.log, facts, automation,
                                scheduler.mainQueue(),
                                scheduler.makeSerialQueue("diagnostics",
                                                          platform::QualityOfService::userInitiated),
                                clock()},
                               made.settings, reportWindow);
                },
            .sync =
                [this](const AppMembers&) {
                    journal.note("make sync");
                    return sync;
                },
            .settingsModels =
                [this](const AppMembers& made, SettingsModelActions actions) {
                    journal.note("make settingsModel");
                    // An empty owner combined with a raw address gives a shared pointer that is
                    // not null but owns nothing: it never deletes `alerts`, which belongs to the
                    // rig. A weak pointer taken from it would count as expired at once. The clock
                    // and activation pointers elsewhere in the rig are built the same way.
                    const std::shared_ptr<Alerts> told(std::shared_ptr<void>(), &alerts);
                    // The US locale is fixed here so that texts formatted by the models do not
                    // vary with the machine running the tests.
                    models = SettingsPaneModels::make(
                        {made.settings, std::make_shared<EngineMailReads>(made.engine), made.permission,
                         made.updates, made.log, made.sync, made.snippets, std::move(actions)},
                        {scheduler.mainQueue(), scheduler, *defaults, *systemLog, keyMonitor, loginItem,
                         icu::Locale::getUS(), told, std::make_shared<SettingsWriteAlert>(told, "")});
                    // One generic lambda serves both models, as the type of `property` picks the
                    // `modelPropertyName` overload. A new self-check result is noted as
                    // "model.selfCheck", for example, and a change of pane as "model.other".
                    const auto named = [this](auto property) {
                        journal.note(std::string("model.") + modelPropertyName(property));
                    };
                    models->settings->setObserver(named);
                    models->system->setObserver(named);
                    const auto other = [this](auto) { journal.note("model.other"); };
                    models->keymap->setObserver(other);
                    models->quickFiles->setObserver(other);
                    models->archiveMailbox->setObserver(other);
                    models->loginItem->setObserver(other);
                    models->snippets->setObserver([this](SnippetsPaneModel::Property property) {
                        // Changes to the pane's other properties are dropped, so they leave no
                        // trace in the journal.
                        if (property == SnippetsPaneModel::Property::library) {
                            journal.note("model.snippets.library");
                        }
                    });
                    return models;
                },
            .settingsWindow =
                [this](const AppMembers& made) {
                    journal.note("make settingsWindow");
                    return settingsWindow =
                               std::make_shared<RecordingSettingsWindow>(journal, made.settingsModels);
                },
            .statusMenu =
                [this](const AppMembers& made, StatusMenuSetup setup) {
                    journal.note("make statusMenu");
                    // The menu receives the settings as they stand when it is made, so the
                    // settings store must exist by then.
                    return statusMenu = std::make_shared<RecordingStatusMenu>(
                               journal, made.settings->current(), std::move(setup));
                },
            .feedback = made("feedback", feedback),
            .messageLinks =
                [this](const AppMembers& made) {
                    journal.note("make messageLinks");
                    return messageLinks =
                               MessageLinks::make({source, scheduler, pasteboard, opener}, made.feedback);
                },
            .diagnosticsFacts = facts,
            .dumpMode = dumpMode,
            .alerts = std::shared_ptr<Alerts>(std::shared_ptr<void>(), &alerts),
            .snoozeClock = [this] { return platform::presentSnoozeClock(scheduler, environment); },
        };
    }

    /// The journal's name of the few published properties the delegate changes.
    static const char* modelPropertyName(SettingsModel::Property property) {
        // There is no default label, so a compiler with switch warnings enabled points here when
        // the enumeration gains a value.
        switch (property) {
        case SettingsModel::Property::settings:
            return "settings";
        case SettingsModel::Property::keymap:
            return "keymap";
        case SettingsModel::Property::pane:
            return "other";
        }
        // Only a value cast from outside the enumeration gets here: a programming error.
        std::abort();
    }
    static const char* modelPropertyName(SystemStateModel::Property property) {
        switch (property) {
        case SystemStateModel::Property::selfCheck:
            return "selfCheck";
        case SystemStateModel::Property::syncStatus:
            return "syncStatus";
        case SystemStateModel::Property::accessibilityTrusted:
        case SystemStateModel::Property::contextLine:
        case SystemStateModel::Property::flagNames:
            return "other";
        }
        std::abort();
    }

    /// The Command Log's entries as written so far, after the writer's queue has run.
    std::vector<CommandLogEntry> logEntries() {
        // Running up to the present moment handles what is already due without moving the virtual
        // clock, so reading the log does not set off timers that lie further ahead.
        scheduler.runUntil(scheduler.now());
        std::vector<CommandLogEntry> entries;
        // If no log has been written yet the file does not open, the first read fails and the
        // result is empty.
        std::ifstream file(root.path() / "Logs" / "commands.jsonl");
        for (std::string line; std::getline(file, line);) {
            // A line that cannot be parsed is skipped, so there can be fewer entries than lines in
            // the file.
            if (const auto entry = CommandLogEntry::fromJsonLine(line)) {
                entries.push_back(*entry);
            }
        }
        return entries;
    }
    /// The Command Log's entries in short: "command archive", or "session gmail" followed by
    /// Mail's language and version when the line has them ("session gmail en mail 16.0").
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (const CommandLogEntry& entry : logEntries()) {
            if (entry.kind == CommandLogEntry::Kind::command) {
                lines.push_back("command " + std::string(rawValue(*entry.command)));
                continue;
            }
            // Whatever is not a command is treated as a session entry, and its keymap is read
            // without a check, so it must be set.
            std::string line = "session " + std::string(rawValue(*entry.keymap));
            // Language and version are added independently: a line with a language but no version
            // gives "session gmail en", and one with neither gives "session gmail".
            if (entry.mailLanguage) {
                line += " " + entry.mailLanguage->rawValue();
            }
            if (entry.mail) {
                line += " mail " + entry.mail->rawValue();
            }
            lines.push_back(line);
        }
        return lines;
    }
    /// The engine reports a finished Command.
    void carryOut(Command command) {
        // Calls the delegate directly, as the engine would, without any key being typed or Mail
        // being touched. The time comes from the virtual clock, and the remaining fields of the
        // outcome keep their defaults. The delegate must already have its engine.
        delegate->engineDidCarryOut(*delegate->engine(), {.time = scheduler.wallDate(), .command = command});
    }
    /// The engine accepts a self-check report with Mail's language.
    void selfCheck(std::optional<std::string> language) {
        MailEngine& engine = *delegate->engine();
        SelfCheckReport report{{}, {}, std::move(language)};
        // The engine gets the report before the delegate is told, so that a delegate asking the
        // engine for it during the callback finds the same one.
        engine.setSelfCheckReport(report);
        delegate->engineDidFinishSelfCheck(engine, report);
    }
    /// Changes the stored settings as the Settings window would; the store reports the change.
    void changeSettings(const SettingsStore::Change& change) { delegate->settings()->update(change); }
    // The time is relative: at 10 seconds on the virtual clock, `runFor(2.5)` runs everything due
    // up to 12.5.
    void runFor(double seconds) { scheduler.runUntil(scheduler.now() + seconds); }
    /// What the feedback slot shows: "toast Archived · 3 left", "legend g" or "nothing".
    std::string shown() const {
        // Reads the feedback centre's own slot rather than the fake view, so it tells what the
        // centre means to show, not how it is drawn.
        const std::optional<FeedbackSlot::Content>& current = feedback->slot().current;
        if (!current) {
            return "nothing";
        }
        if (const auto* hud = std::get_if<FeedbackSlot::ShowsHUD>(&*current)) {
            return "legend " + hud->prefix;
        }
        // `std::get` throws if the slot holds anything but a toast, so a new kind of content would
        // make a test fail here instead of being reported under a wrong name.
        const Toast& toast = std::get<FeedbackSlot::ShowsToast>(*current).toast;
        return "toast " + toast.text + (toast.detail ? " · " + *toast.detail : "");
    }

    // Fields are built in the order they are declared and destroyed in reverse. The journal and
    // scheduler come first because many later initialisers use them; moving a field above one it
    // uses would hand it an object not yet built.
    Journal journal;
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeEventServices events{scheduler, scheduler.mainQueue()};
    MailAdapterState mailState;
    sim::FakeWorkspace workspace;
    sim::FakeHIDSystem hid;
    sim::FakeSystemFacts system;
    sim::FakeProcessRunner runner{scheduler};
    // Has to stay above `files`, which takes its path.
    TemporaryFolder root;
    platform::RootedFileSource files{root.path()};
    platform::XkbKeyboardLayouts layouts{{"us", "mac"}};
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<platform::CapturingSystemLog> systemLog =
        std::make_shared<platform::CapturingSystemLog>();

    // Has to stay above `notifications`, whose initialiser dereferences it. That initialiser means
    // this field and not the constructor's parameter of the same name, which has been moved from
    // by then.
    std::shared_ptr<FakeNotificationCenter> center;
    std::shared_ptr<FakeRunningApplications> runningApplications;
    // Each rig is a separate client of a centre that may be shared, and notes into its own
    // journal, so two copies of the app in one test can be told apart.
    FakeNotificationCenter::Client notifications{*center, journal};
    FakeApplication application{journal};
    RecordingActivation activation{journal, ownPid};
    ProcessFacts process{ownPid, {}, {bundleIdentifier, "1.0", "1", "/Applications/Kestrova.app"}};
    bool onboardingFinished = true;

    std::shared_ptr<RecordingPickers> pickers = std::make_shared<RecordingPickers>(journal);
    std::shared_ptr<RecordingSnippets> snippets = std::make_shared<RecordingSnippets>(journal);
    std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>(journal);
    // The real feedback centre and help overlay over fake windows and ports.
    std::shared_ptr<QueueMainSchedule> schedule = std::make_shared<QueueMainSchedule>(
        scheduler.mainQueue(), std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler));
    // The help panel and the feedback panel use the same screens and the same `schedule`, so what
    // a test changes there reaches both.
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeEventMonitor> monitor = std::make_shared<FakeEventMonitor>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<FakeSystemPreferences> preferences = std::make_shared<FakeSystemPreferences>();
    std::shared_ptr<FakeHelpWindow> helpWindow = std::make_shared<FakeHelpWindow>();
    std::shared_ptr<FakeFeedbackView> feedbackView = std::make_shared<FakeFeedbackView>();
    std::shared_ptr<HelpPanel> helpPanel =
        HelpPanel::make(helpWindow, {schedule, screens, monitor,
                                     std::shared_ptr<Activation>(std::shared_ptr<void>(), &activation)});
    std::shared_ptr<RecordingRing> ring = std::make_shared<RecordingRing>(journal);
    std::shared_ptr<RecordingMailWatcher> mailWatcher = std::make_shared<RecordingMailWatcher>(journal);
    std::shared_ptr<RecordingVoiceOver> voiceOver = std::make_shared<RecordingVoiceOver>(journal);
    std::shared_ptr<FeedbackCenter> feedback = FeedbackCenter::make(
        FeedbackPanel::make(feedbackView, {schedule, screens, preferences}), {schedule, announcer});
    std::shared_ptr<RecordingMessageIDSource> source = std::make_shared<RecordingMessageIDSource>();
    RecordingPasteboard pasteboard{journal};
    FakeURLOpener opener{journal};
    RecordingAlerts alerts{journal};
    /// Snooze toasts in New York time and American English.
    platform::EnvironmentVariable environment = [](const char* name) -> std::optional<std::string> {
        // Comparing through `string_view` compares the characters; two plain `const char*` values
        // would be compared by address. Every variable but TZ counts as unset. The snooze clock's
        // maker reads this field on each call, so a test can still replace it after `make()`.
        return std::string_view(name) == "TZ" ? std::optional<std::string>("America/New_York") : std::nullopt;
    };
    std::shared_ptr<MessageLinks> messageLinks;
    std::shared_ptr<RecordingAutomation> automation = std::make_shared<RecordingAutomation>();
    std::shared_ptr<RecordingPresenter> reportWindow =
        std::make_shared<RecordingPresenter>(scheduler.mainQueue());
    std::shared_ptr<RecordingDiagnosticsFacts> facts = std::make_shared<RecordingDiagnosticsFacts>(journal);
    std::shared_ptr<RecordingDumpMode> dumpMode = std::make_shared<RecordingDumpMode>(journal);
    // Made by launch.
    std::shared_ptr<DiagnosticsReports> reports;
    std::shared_ptr<RecordingUpdates> updates;
    std::shared_ptr<RecordingOnboarding> onboarding;
    std::shared_ptr<RecordingProblems> problems;
    FakeKeyMonitor keyMonitor;
    FakeLoginItem loginItem;
    std::shared_ptr<SettingsPaneModels> models;
    std::shared_ptr<RecordingSettingsWindow> settingsWindow;
    std::shared_ptr<RecordingStatusMenu> statusMenu;

    // Null until `make()` is called. The destructor releases it before anything else, since it
    // uses so many of the fields above.
    std::shared_ptr<AppDelegate> delegate;

private:
    template <typename Member>
    AppMakers::Maker<Member> made(std::string name, std::shared_ptr<Member> member) {
        // The member already exists; the note marks the moment the delegate asks for it, not its
        // construction. The pointer is copied when `makers()` runs, so replacing the rig's field
        // afterwards does not change what the delegate receives.
        return [this, name = std::move(name), member](const AppMembers&) {
            journal.note("make " + name);
            return member;
        };
    }
    std::shared_ptr<const platform::Clock> clock() {
        // This pointer does not own the scheduler, so whatever holds it must not use it after the
        // rig has gone.
        return {std::shared_ptr<void>(), static_cast<const platform::Clock*>(&scheduler)};
    }
};

} // namespace kestrova::fixtures
