/*
 * Builds the set of makers the application delegate starts from, using inert implementations of
 * its panels, ports and services. Most of them drop what they are given and return empty values,
 * while a few write a notice on the error stream. The factory at the end combines them: some
 * members are inert themselves, while the help panel, feedback centre, message links, diagnostics
 * reports and Settings model are made by their own classes over inert ports. Callbacks that expect
 * an answer still get one, and get it before the call returns.
 */
#include "app/delegate/AppStandIns.hpp"

#include "app/diagnostics/StructureDumpMode.hpp"
#include "app/ports/Alerts.hpp"
#include "app/ports/Announcer.hpp"
#include "app/ports/EventMonitor.hpp"
#include "app/ports/Screens.hpp"
#include "app/ports/SystemPreferences.hpp"
#include "app/settings/EngineMailReads.hpp"
#include "platform/clock/PresentSnoozeClock.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"

namespace kestrova::AppStandIns {

namespace {

/// Opens no picker: every `present` is answered with nothing at once.
class NoPickers final : public Pickers {
public:
    bool isPresented() const override { return false; }
    void present(const PickerKind&, std::int32_t, std::optional<platform::AXRect>,
                 Completion completion) override {
        // The completion runs inside present, so a caller must have its own state ready before
        // calling. Nothing is left pending, which is why isPresented can stay false.
        completion(std::nullopt);
    }
    void offer(const PickerContent&) override {}
    void dismiss() override {}
    void setPaletteSetup(std::function<PaletteSetup()>) override {}
    void setSnippetSetup(std::function<SnippetSetup()>) override {}
    void setPaletteOpenSettings(std::function<void()>) override {}
    void setSnippetsOpenSettings(std::function<void()>) override {}
    // With no picked snippet, the delegate's reaction to insertSnippet skips noteInserted.
    std::optional<std::string> lastPickedSnippet() const override { return std::nullopt; }
};

/// Keeps nothing: every snippet added is gone at once.
class NoSnippets final : public AppSnippetStore {
public:
    SnippetLibrary library() const override { return {}; }
    std::vector<std::string> recentIDs() const override { return {}; }
    void noteInserted(const std::string&) override {}
    void flushUploads() override {}
    const SnippetSyncState& state() const override { return state_; }
    void setOnChange(std::function<void()>) override {}
    // Hands back a default Snippet that library() will not list, so its ID cannot be looked up
    // afterwards.
    Snippet add() override { return {}; }
    // Here nullopt means that no copy was made; in the three edits below it means that there was
    // no problem, so an edit of an unknown ID is accepted without complaint.
    std::optional<Snippet> duplicate(const std::string&) override { return std::nullopt; }
    std::optional<SnippetProblem> rename(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<SnippetProblem> setSubject(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<SnippetProblem> setBody(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void deleteItem(const std::string&) override {}

private:
    // state() returns a reference, so the value has to live in the object rather than in a
    // temporary.
    SnippetSyncState state_;
};

// Reports sync as off, unavailable and idle, and keeps those answers consistent: setOn(true) is
// dropped, so isOn() is still false and status() still Off afterwards. The status handler is not
// kept, so it is never called.
class NoSync final : public AppSettingsSync {
public:
    std::set<std::string> snippetIDsInCloud() const override { return {}; }
    bool isSyncingNow() const override { return false; }
    bool isAvailable() const override { return false; }
    bool isOn() const override { return false; }
    std::size_t snippetKeyCap() const override { return 0; }
    SyncStatus status() const override { return {SyncStatus::Off{}}; }
    void setOnStatusChange(std::function<void(const SyncStatus&)>) override {}
    void settingsChanged(const KestrovaSettings&) override {}
    void start() override {}
    void setOn(bool) override {}
    void choose(SettingsSync::Choice) override {}
};

/// No screen, so the feedback panel and the help overlay never show, and their windows draw
/// nothing.
class NoScreens final : public Screens {
public:
    std::vector<Screen> screens() const override { return {}; }
    std::optional<Screen> mainScreen() const override { return std::nullopt; }
};

// Measures each toast and legend as an empty size and ignores frames, fades and the progress bar.
// None of these calls reports back, so the panel's timing has to come from its schedule and not
// from the view.
class NoFeedbackView final : public FeedbackPanelView {
public:
    platform::AXSize layOutToast(const Toast&) override { return {}; }
    platform::AXSize layOutLegend(const KeyLabel&, const std::vector<PrefixLegendItem>&) override {
        return {};
    }
    void setShape(const PanelInsets&, double) override {}
    void setFrame(const platform::AXRect&) override {}
    void setAlpha(double) override {}
    void fadeOut(double) override {}
    void orderFront() override {}
    void orderOut() override {}
    void runBar(double, double) override {}
    void removeBar() override {}
};

// isVisible() stays false even after present, and build returns empty card parts whatever sections
// it is given.
class NoHelpWindow final : public HelpWindowView {
public:
    bool isVisible() const override { return false; }
    HelpCardParts build(const std::string&, const std::vector<std::vector<HelpSection>>&) override {
        return {};
    }
    void present(const HelpLayout::Card&, const platform::AXRect&) override {}
    void orderOut() override {}
};

// Drops announcements, so a toast shown by the feedback centre is not spoken either.
class NoAnnouncer final : public Announcer {
public:
    void announce(const std::string&, int) override {}
};

// Answers yes, unlike most of the classes here: code that asks takes its path without motion,
// which suits a view that draws nothing.
class NoMotion final : public SystemPreferences {
public:
    bool reduceMotion() const override { return true; }
};

/// Sees no event and no application coming to the front.
class NoEventMonitor final : public EventMonitor {
public:
    // The handler is dropped and the subscription returned is a default one, so there is nothing
    // to cancel when it goes.
    platform::Subscription addGlobalMonitor(GlobalHandler) override { return {}; }
    platform::Subscription addLocalMonitor(LocalHandler) override { return {}; }
};

// Stands for a process that is never in front and knows no other application. Its own pid is 0,
// not the real one, so do not use it to recognise this process. Both activation requests return
// false, and the observers' handlers are dropped.
class NoActivation final : public Activation {
public:
    std::int32_t ownPid() const override { return 0; }
    bool isActive() const override { return false; }
    void activateSelf() override {}
    void yieldActivation(std::int32_t) override {}
    bool activateFromSelf(std::int32_t) override { return false; }
    bool activate(std::int32_t) override { return false; }
    std::optional<platform::RunningApplication> frontmostApplication() const override { return std::nullopt; }
    std::optional<platform::RunningApplication> application(std::int32_t) const override {
        return std::nullopt;
    }
    platform::Subscription observeTermination(TerminationHandler) override { return {}; }
    platform::Subscription observeActivation(ActivationHandler) override { return {}; }
};

// Ignores the frame, so a report with a ring and one without have the same effect.
class NoRing final : public SelectModeRingPanel {
public:
    void show(const std::optional<platform::AXRect>&) override {}
};

// Drops the change handler, so start leads to no report; a caller that asks gets a default
// snapshot each time.
class NoMailWatcher final : public MailWatcher {
public:
    void setOnChange(std::function<void(const MailSnapshot&)>) override {}
    void start() override {}
    MailSnapshot snapshot() const override { return {}; }
};

class NoVoiceOver final : public VoiceOverAssist {
public:
    void start() override {}
    void announcePrefix(const std::string&) override {}
};

// The setters remember nothing: after setReceivesBetaUpdates(true), receivesBetaUpdates() still
// returns false. A caller that shows these values must read them back instead of assuming that its
// change held.
class NoUpdates final : public UpdateController {
public:
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    bool receivesBetaUpdates() const override { return false; }
    void setReceivesBetaUpdates(bool) override {}
};

/// Onboarding counts as finished, so a process without trust asks for it at launch.
class NoOnboarding final : public OnboardingController {
public:
    void advance() override {}
    void showAccessibilitySheet() override {}
    bool isFinished() const override { return true; }
    // Stays false even after setAccessibilityDeclined(true), so a refusal is not remembered.
    bool accessibilityDeclined() const override { return false; }
    void setAccessibilityDeclined(bool) override {}
    bool isAccessibilityWindowOpen() const override { return false; }
    void setLatestMailSnapshot(const MailSnapshot&) override {}
    bool hasCoachContent() const override { return false; }
    void showCoachCard(const platform::AXRect&) override {}
    void hideCoachCard() override {}
    void heard(const CommandOutcome&) override {}
};

// Takes the self-check report and the update that the delegate sends after it, and shows no
// problem for either.
class NoProblems final : public ProblemMonitor {
public:
    void update() override {}
    void start() override {}
    void setSelfCheck(const SelfCheckReport&) override {}
};

/// Hears no key, so no recording ever receives one.
class NoKeyMonitor final : public KeyMonitor {
public:
    platform::Subscription addLocalKeyDownMonitor(Handler) override { return {}; }
};

// Both changes return an error text, which is how this interface reports failure, whereas nullopt
// would claim success. The status is notFound before and after, in keeping with that.
class NoLoginItem final : public LoginItem {
public:
    Status status() override { return Status::notFound; }
    std::optional<std::string> registerItem() override { return unavailable(); }
    std::optional<std::string> unregisterItem() override { return unavailable(); }
    void openSettings() override {}

private:
    static std::string unavailable() { return "Login items are not available in this build."; }
};

/// Writes each line on `errors`.
class ErrorsLog final : public platform::SystemLog {
public:
    explicit ErrorsLog(std::ostream& errors) : errors_(errors) {}
    // std::endl flushes after each line, so a line is out even if the process ends abruptly soon
    // after.
    void write(std::string_view message) override { errors_ << message << std::endl; }

private:
    // Held by reference, so the stream must outlive the log and whatever holds it.
    std::ostream& errors_;
};

/// What the Settings model reaches the system through, kept as long as the factory.
struct SettingsModelPorts {
    explicit SettingsModelPorts(std::ostream& errors) : log(errors) {}
    // One instance serves each Settings model made by the same factory, so the models share the
    // values kept here.
    platform::InMemoryUserDefaults defaults;
    ErrorsLog log;
    NoKeyMonitor keyMonitor;
    NoLoginItem loginItem;
};

/// Mail's Automation answers as if Mail were not running.
class NoAutomation final : public platform::AutomationPermissions {
public:
    // Both arguments are ignored: the answer is the same for each target, and nothing is asked of
    // the user.
    std::int32_t determine(const std::string&, bool) override {
        return platform::AutomationStatus::targetNotRunning;
    }
};

/// Says on `errors` that a report was ready to show.
class NoReportWindow final : public DiagnosticsReportPresenter {
public:
    explicit NoReportWindow(std::ostream& errors) : errors_(errors) {}
    // The report's contents are dropped; only the notice goes out.
    void show(const DiagnosticsReport&) override {
        errors_ << "The diagnostics report window is not available in this build." << std::endl;
    }

private:
    std::ostream& errors_;
};

/// Says on `errors` that it was asked to show, the one sign a person (or another process) gets
/// that the request arrived.
class NoSettingsWindow final : public SettingsWindow {
public:
    // The model must not be null, since model() dereferences it without a test.
    NoSettingsWindow(std::shared_ptr<SettingsModel> model, std::ostream& errors)
        : model_(std::move(model)), errors_(errors) {}
    SettingsModel& model() override { return *model_; }
    // The requested pane is ignored, so the notice is the same for each pane.
    void show(std::optional<SettingsModel::Pane>) override {
        errors_ << "The Settings window is not available in this build." << std::endl;
    }

private:
    std::shared_ptr<SettingsModel> model_;
    std::ostream& errors_;
};

// setItemVisible(true) changes nothing, so isItemVisible() keeps returning false whatever the
// settings say.
class NoStatusMenu final : public StatusMenuController {
public:
    bool isItemVisible() const override { return false; }
    void setItemVisible(bool) override {}
    void setSelfCheck(const SelfCheckReport&) override {}
};

class NoSelection final : public MessageIDSource {
public:
    // The read counts as failed, which differs from a read that succeeded and found no message
    // selected.
    MessageSelectionRead readSelection() override { return {MessageIDRead::failed(), std::nullopt}; }
};

class NoPasteboard final : public Pasteboard {
public:
    void replaceWithPlainText(const std::string&) override {}
};

// Finds no application, and answers an open at once with an error text. The completion has to be
// called even so, or the caller would wait without end.
class NoURLOpener final : public URLOpener {
public:
    std::optional<std::string> applicationLocation(const std::string&) override { return std::nullopt; }
    void open(const std::vector<std::string>&, const std::string&, Completion completion) override {
        completion("no application");
    }
};

/// Every question is answered no, as if the user cancelled.
class NoAlerts final : public Alerts {
public:
    // The delegate's engineConfirm hands this false to its completion, so Unsubscribe & Block is
    // treated as declined.
    bool runWarning(const Warning&) override { return false; }
    void runNotice(const Notice&) override {}
};

// Knows the bundle's version and the time, and answers the rest with a placeholder or nothing. As
// mailVersion() is nullopt each time, the delegate's comparison of logged Mail facts can differ
// only in the language.
class BundleDiagnosticsFacts final : public DiagnosticsFacts {
public:
    BundleDiagnosticsFacts(const platform::Clock& clock, BundleFacts bundle)
        : clock_(clock), bundle_(std::move(bundle)) {}

    std::string kestrovaVersion() const override { return bundle_.version; }
    std::string macOSVersion() const override { return "?"; }
    std::optional<std::string> mailVersion() const override { return std::nullopt; }
    // The argument is ignored, so the list is empty however long a period is asked for.
    std::vector<DiagnosticsReport::CrashReport> crashReports(double) const override { return {}; }
    CommandLogEntry sessionEntry(MailEngine& engine) const override {
        // Before the first self-check the report is empty, so the language is passed on as nullopt
        // and the entry is still written. A later call after the check carries the language.
        const std::optional<SelfCheckReport>& report = engine.selfCheckReport();
        return CommandLogEntry::sessionLine(
            clock_.wallDate(), LogToken<VersionKind>::make(bundle_.version), std::nullopt, std::nullopt,
            LogToken<LanguageCodeKind>::make(report ? report->language : std::nullopt),
            engine.settings().keymap, LogToken<LayoutIDKind>::make(engine.keyboardLayout().scan().layoutID));
    }

private:
    // Not owned: the clock must outlive these facts, which the factory and the diagnostics reports
    // share.
    const platform::Clock& clock_;
    BundleFacts bundle_;
};

} // namespace

// The makers keep references to clock, dispatch and errors, and the dump mode is built over
// application and errors, so the caller must keep all four alive as long as the result and what it
// makes. The schedule is shared and is kept alive by the makers that use it.
AppDelegate::Factory factory(Application& application, const platform::Clock& clock,
                             platform::Dispatch& dispatch, std::shared_ptr<MainSchedule> schedule,
                             BundleFacts bundle, std::ostream& errors,
                             std::shared_ptr<DiagnosticsReportPresenter> reportWindow) {
    // Filled in before the makers are built, because the diagnostics maker captures the pointer by
    // value and would otherwise pass on null.
    if (!reportWindow) {
        reportWindow = std::make_shared<NoReportWindow>(errors);
    }
    auto facts = std::make_shared<BundleDiagnosticsFacts>(clock, std::move(bundle));
    // The settingsModel maker captures this pointer by value, which keeps the ports alive for as
    // long as that maker exists.
    auto ports = std::make_shared<SettingsModelPorts>(errors);
    // Designated initializers must follow the order in which the fields are declared, so a new
    // maker has to go in its declared place. The entries given as {} are left empty for the caller
    // to set before the delegate needs them.
    return {
        .pickers = [] { return std::make_shared<NoPickers>(); },
        .settings = {},
        .snippets = [] { return std::make_shared<NoSnippets>(); },
        .permission = {},
        .log = {},
        .helpPanel =
            [schedule] {
                return HelpPanel::make(std::make_shared<NoHelpWindow>(),
                                       {schedule, std::make_shared<NoScreens>(),
                                        std::make_shared<NoEventMonitor>(),
                                        std::make_shared<NoActivation>()});
            },
        .selectModeRing = [] { return std::make_shared<NoRing>(); },
        .mailWatcher = [] { return std::make_shared<NoMailWatcher>(); },
        .voiceOver = [] { return std::make_shared<NoVoiceOver>(); },
        .engine = {},
        .sync = [](auto, auto) { return std::make_shared<NoSync>(); },
        .feedback =
            [schedule] {
                // The panel is made first and then moved into the centre, so the centre is its
                // only holder here. Both get the same schedule, which keeps the panel's timing and
                // the centre's on one clock.
                auto panel = FeedbackPanel::make(
                    std::make_shared<NoFeedbackView>(),
                    {schedule, std::make_shared<NoScreens>(), std::make_shared<NoMotion>()});
                return FeedbackCenter::make(std::move(panel), {schedule, std::make_shared<NoAnnouncer>()});
            },
        .messageLinks =
            [&dispatch](auto feedback) {
                // Static, so these two outlive the call that makes the links; as locals they would
                // be gone as soon as the maker returned. Further calls reuse the same pair, which
                // works because neither holds state.
                static NoPasteboard pasteboard;
                static NoURLOpener opener;
                return MessageLinks::make({std::make_shared<NoSelection>(), dispatch, pasteboard, opener},
                                          std::move(feedback));
            },
        .updates = [](auto) { return std::make_shared<NoUpdates>(); },
        .onboarding = [](auto, auto, auto) { return std::make_shared<NoOnboarding>(); },
        .problems = [](auto, auto, auto) { return std::make_shared<NoProblems>(); },
        .diagnostics =
            [&clock, &dispatch, facts, reportWindow](auto engine, auto settings, auto permission, auto log) {
                // The clock is passed as a shared_ptr that owns nothing: built from an empty owner
                // and the clock's address, it points at the clock but has a use count of 0 and
                // never deletes it. The caller's clock must therefore outlive the reports. The
                // reports get both the main queue and a serial queue of their own.
                return DiagnosticsReports::make(
                    {std::move(engine), std::move(permission), std::move(log), facts,
                     std::make_shared<NoAutomation>(), dispatch.mainQueue(),
                     dispatch.makeSerialQueue("Kestrova.diagnostics",
                                              platform::QualityOfService::userInitiated),
                     std::shared_ptr<const platform::Clock>(std::shared_ptr<void>(), &clock)},
                    std::move(settings), reportWindow);
            },
        .settingsModel =
            [&clock, &dispatch, ports](auto store, auto engine, auto permission, auto updates, auto log,
                                       auto sync, auto snippets, SettingsModel::Actions actions) {
                // The engine is wrapped in EngineMailReads, so the model reaches it only through
                // that interface. The default locale is read when the model is made, so a later
                // change of it does not reach a model that already exists.
                return SettingsModel::make({std::move(store),
                                            std::make_shared<EngineMailReads>(std::move(engine)),
                                            std::move(permission), std::move(updates), std::move(log),
                                            std::move(sync), std::move(snippets), std::move(actions)},
                                           {dispatch.mainQueue(), clock, ports->defaults, ports->log,
                                            ports->keyMonitor, ports->loginItem, icu::Locale::getDefault()});
            },
        .settingsWindow =
            [&errors](auto model) { return std::make_shared<NoSettingsWindow>(std::move(model), errors); },
        .statusMenu = [](auto, auto, auto, auto, auto) { return std::make_shared<NoStatusMenu>(); },
        .diagnosticsFacts = facts,
        .dumpMode = std::make_shared<StructureDumpMode>(application, errors),
        .alerts = std::make_shared<NoAlerts>(),
        .snoozeClock = [&clock] { return platform::presentSnoozeClock(clock); },
    };
}

} // namespace kestrova::AppStandIns
