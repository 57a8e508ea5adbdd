/*
 * Each class replaces one collaborator of the delegate. Those that take the test's journal hold it
 * by reference, so it must outlive them, and their lines fall into one sequence where order across
 * objects can be compared. Much of the state a test can vary sits in public fields that the
 * queries read at the time of the call. Handlers that are kept do not fire by themselves: the test
 * calls them to play an event.
 */
#pragma once

// Stand-ins for the application delegate's members that note every call into one journal, with
// the callbacks the delegate handed them kept so that a test can play the other side.

#include "app/delegate/AppDelegate.hpp"
#include "support/app/Journal.hpp"

#include <optional>
#include <string>

namespace kestrova::fixtures {

/// A picker hub that opens nothing: every `present` is answered with nothing.
class RecordingPickers final : public Pickers {
public:
    explicit RecordingPickers(Journal& journal) : journal_(journal) {}

    bool isPresented() const override { return false; }
    // The completion runs inside this call, before `present` returns, so callers must cope with an
    // immediate empty answer. No journal line is written.
    void present(const PickerKind&, std::int32_t, std::optional<platform::AXRect>,
                 Completion completion) override {
        completion(std::nullopt);
    }
    void offer(const PickerContent&) override {}
    void dismiss() override {}
    // Only the handing over is noted. The function is not run here; a test calls `paletteSetup` to
    // see what it yields at that moment.
    void setPaletteSetup(std::function<PaletteSetup()> setup) override {
        journal_.note("pickers.paletteSetup");
        paletteSetup = std::move(setup);
    }
    void setSnippetSetup(std::function<SnippetSetup()> setup) override {
        journal_.note("pickers.snippetSetup");
        snippetSetup = std::move(setup);
    }
    void setPaletteOpenSettings(std::function<void()> open) override {
        journal_.note("pickers.paletteOpenSettings");
        paletteOpenSettings = std::move(open);
    }
    void setSnippetsOpenSettings(std::function<void()> open) override {
        journal_.note("pickers.snippetsOpenSettings");
        snippetsOpenSettings = std::move(open);
    }
    // Comes from the field a test sets; `present` never changes it, since it picks nothing.
    std::optional<std::string> lastPickedSnippet() const override { return lastPicked; }

    std::function<PaletteSetup()> paletteSetup;
    std::function<SnippetSetup()> snippetSetup;
    std::function<void()> paletteOpenSettings;
    std::function<void()> snippetsOpenSettings;
    std::optional<std::string> lastPicked;

private:
    Journal& journal_;
};

/// A snippet store whose library the test sets; the Snippets pane's edits change nothing, and its
/// subject and body edits are noted.
class RecordingSnippets final : public AppSnippetStore {
public:
    explicit RecordingSnippets(Journal& journal) : journal_(journal) {}

    // Returns a copy, whereas `state` returns a reference to `held` itself. Both read the same
    // object, so a library assigned to `held` shows up through either on the next call.
    SnippetLibrary library() const override { return held.library; }
    std::vector<std::string> recentIDs() const override { return recent; }
    void noteInserted(const std::string& id) override { journal_.note("snippets.noteInserted " + id); }
    void flushUploads() override { journal_.note("snippets.flushUploads"); }
    const SnippetSyncState& state() const override { return held; }
    void setOnChange(std::function<void()>) override {}
    // Hands back a default snippet without putting it into `held`, so the library does not grow.
    Snippet add() override { return {}; }
    std::optional<Snippet> duplicate(const std::string&) override { return std::nullopt; }
    std::optional<SnippetProblem> rename(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    // Subject "Hi" for id "a" gives "snippets.setSubject a Hi". The empty result means no problem
    // was found, and `held` keeps its old text, so check the edit in the journal and not in the
    // library.
    std::optional<SnippetProblem> setSubject(const std::string& id, const std::string& subject) override {
        journal_.note("snippets.setSubject " + id + " " + subject);
        return std::nullopt;
    }
    std::optional<SnippetProblem> setBody(const std::string& id, const std::string& body) override {
        journal_.note("snippets.setBody " + id + " " + body);
        return std::nullopt;
    }
    void deleteItem(const std::string&) override {}

    SnippetSyncState held;
    std::vector<std::string> recent;

private:
    Journal& journal_;
};

// Sync reduced to a few fields. `on` and `current` are separate: a test that presets one must
// preset the other too if they are to agree, as only `setOn` moves them together.
class RecordingSync final : public AppSettingsSync {
public:
    explicit RecordingSync(Journal& journal) : journal_(journal) {}

    std::set<std::string> snippetIDsInCloud() const override { return {}; }
    bool isSyncingNow() const override { return false; }
    bool isAvailable() const override { return available; }
    bool isOn() const override { return on; }
    std::size_t snippetKeyCap() const override { return 0; }
    SyncStatus status() const override { return current; }
    void setOnStatusChange(std::function<void(const SyncStatus&)> onStatusChange) override {
        journal_.note("sync.onStatusChange");
        // Kept for the test to call. Nothing in this class calls it, not even when `setOn` changes
        // `current`.
        statusChanged = std::move(onStatusChange);
    }
    void settingsChanged(const KestrovaSettings&) override { journal_.note("sync.settingsChanged"); }
    void start() override { journal_.note("sync.start"); }
    /// Turning on connects at once to `afterTurningOn`.
    void setOn(bool value) override {
        journal_.note(value ? "sync.setOn true" : "sync.setOn false");
        on = value;
        // With the defaults, true leads straight to Synced and false to Off. Set `afterTurningOn`
        // before the call to have turning on end in another status; changing it later leaves
        // `current` as it is.
        current = value ? afterTurningOn : SyncStatus{SyncStatus::Off{}};
    }
    void choose(SettingsSync::Choice choice) override {
        // Any choice other than `useICloud` is noted as replaceICloud. Neither `on` nor `current`
        // changes.
        journal_.note(choice == SettingsSync::Choice::useICloud ? "sync.choose useICloud"
                                                                : "sync.choose replaceICloud");
    }

    std::function<void(const SyncStatus&)> statusChanged;
    bool available = false;
    bool on = false;
    SyncStatus current{SyncStatus::Off{}};
    SyncStatus afterTurningOn{SyncStatus::Synced{}};

private:
    Journal& journal_;
};

class RecordingRing final : public SelectModeRingPanel {
public:
    explicit RecordingRing(Journal& journal) : journal_(journal) {}
    void show(const std::optional<platform::AXRect>& frame) override {
        // An empty frame means hide. The rectangle itself isn't noted, so moving the ring from one
        // frame to another reads as two "ring.show" lines.
        journal_.note(frame ? "ring.show" : "ring.hide");
    }

private:
    Journal& journal_;
};

// The test plays Mail: it assigns `latest` for callers that ask through `snapshot`, and calls
// `onChange` for those that wait to be told. Neither does the other's work.
class RecordingMailWatcher final : public MailWatcher {
public:
    explicit RecordingMailWatcher(Journal& journal) : journal_(journal) {}

    void setOnChange(std::function<void(const MailSnapshot&)> handler) override {
        journal_.note("mailWatcher.onChange");
        onChange = std::move(handler);
    }
    void start() override { journal_.note("mailWatcher.start"); }
    MailSnapshot snapshot() const override { return latest; }

    std::function<void(const MailSnapshot&)> onChange;
    MailSnapshot latest;

private:
    Journal& journal_;
};

class RecordingVoiceOver final : public VoiceOverAssist {
public:
    explicit RecordingVoiceOver(Journal& journal) : journal_(journal) {}
    void start() override { journal_.note("voiceOver.start"); }
    void announcePrefix(const std::string& key) override { journal_.note("voiceOver.announcePrefix " + key); }

private:
    Journal& journal_;
};

class RecordingUpdates final : public UpdateController {
public:
    explicit RecordingUpdates(Setup handed = {}) : setup(std::move(handed)) {}

    bool automaticallyDownloadsUpdates() const override { return downloadsAutomatically; }
    void setAutomaticallyDownloadsUpdates(bool value) override { downloadsAutomatically = value; }
    bool canCheckForUpdates() const override { return canCheck; }
    // Counts every request, even while `canCheck` is false; callers are expected to ask
    // `canCheckForUpdates` themselves.
    void checkForUpdates() override { ++checks; }
    bool receivesBetaUpdates() const override { return beta; }
    void setReceivesBetaUpdates(bool value) override { beta = value; }

    Setup setup;
    bool downloadsAutomatically = false;
    bool canCheck = true;
    int checks = 0;
    bool beta = false;
};

// Onboarding that never moves on by itself: `advance` leaves a line, but `finished` and
// `accessibilityWindowOpen` change only when the test assigns them.
class RecordingOnboarding final : public OnboardingController {
public:
    RecordingOnboarding(Journal& journal, Setup handed) : setup(std::move(handed)), journal_(journal) {}

    void advance() override { journal_.note("onboarding.advance"); }
    void showAccessibilitySheet() override { journal_.note("onboarding.showAccessibilitySheet"); }
    bool isFinished() const override { return finished; }
    bool accessibilityDeclined() const override { return declined; }
    void setAccessibilityDeclined(bool value) override {
        // Noted on every call, including one that repeats the present value, so a redundant call
        // is visible in the journal.
        journal_.note(value ? "onboarding.declined" : "onboarding.notDeclined");
        declined = value;
    }
    bool isAccessibilityWindowOpen() const override { return accessibilityWindowOpen; }
    void setLatestMailSnapshot(const MailSnapshot& snapshot) override {
        journal_.note("onboarding.snapshot");
        // The journal line carries no content; the snapshot is here instead. Only the last one is
        // kept, and the field stays empty until the first arrives.
        latest = snapshot;
    }
    bool hasCoachContent() const override { return coachContent; }
    // Noted whatever `coachContent` says, and the rectangle is dropped.
    void showCoachCard(const platform::AXRect&) override { journal_.note("onboarding.showCoachCard"); }
    void hideCoachCard() override { journal_.note("onboarding.hideCoachCard"); }
    void heard(const CommandOutcome& outcome) override {
        // Only the command's raw value is noted; the rest of the outcome is left out. The
        // `std::string` around it makes the join with the literal work.
        journal_.note("onboarding.heard " + std::string(rawValue(outcome.command)));
    }

    Setup setup;
    bool finished = false;
    bool declined = false;
    bool accessibilityWindowOpen = false;
    bool coachContent = false;
    std::optional<MailSnapshot> latest;

private:
    Journal& journal_;
};

// Detects no problems. It shows when the delegate asked for an update, and keeps `setup` so that a
// test can use what was handed over.
class RecordingProblems final : public ProblemMonitor {
public:
    RecordingProblems(Journal& journal, Setup handed) : setup(std::move(handed)), journal_(journal) {}

    void update() override { journal_.note("problems.update"); }
    void start() override { journal_.note("problems.start"); }
    void setSelfCheck(const SelfCheckReport&) override { journal_.note("problems.selfCheck"); }

    Setup setup;

private:
    Journal& journal_;
};

class RecordingSettingsWindow final : public SettingsWindow {
public:
    RecordingSettingsWindow(Journal& journal, std::shared_ptr<SettingsModel> model)
        : model_(std::move(model)), journal_(journal) {}

    // The model must not be null, as it is dereferenced unchecked. The shared pointer keeps it
    // alive for as long as this window exists.
    SettingsModel& model() override { return *model_; }
    void show(std::optional<SettingsModel::Pane> pane) override {
        // The specific pane is compared first, since the plain `pane` test would also accept it.
        // Snippets gives "settingsWindow.show snippets", another pane "settingsWindow.show a
        // pane", and an empty optional, which equals no pane, "settingsWindow.show".
        journal_.note(pane == SettingsModel::Pane::snippets ? "settingsWindow.show snippets"
                      : pane                                ? "settingsWindow.show a pane"
                                                            : "settingsWindow.show");
    }

private:
    std::shared_ptr<SettingsModel> model_;
    Journal& journal_;
};

class RecordingStatusMenu final : public StatusMenuController {
public:
    // The starting visibility is stored without a journal line; only later calls to
    // `setItemVisible` are noted, including those that change nothing.
    RecordingStatusMenu(Journal& journal, bool visible, Setup handed)
        : setup(std::move(handed)), itemVisible(visible), journal_(journal) {}

    bool isItemVisible() const override { return itemVisible; }
    void setItemVisible(bool visible) override {
        journal_.note(visible ? "statusMenu.show" : "statusMenu.hide");
        itemVisible = visible;
    }
    void setSelfCheck(const SelfCheckReport&) override { journal_.note("statusMenu.selfCheck"); }

    Setup setup;
    bool itemVisible;

private:
    Journal& journal_;
};

/// Session entries that carry the engine's keymap and the Mail language of its self-check, with
/// a Mail version the test sets.
class RecordingDiagnosticsFacts final : public DiagnosticsFacts {
public:
    explicit RecordingDiagnosticsFacts(Journal& journal) : journal_(journal) {}

    std::string kestrovaVersion() const override { return "1.0 (1)"; }
    std::string macOSVersion() const override { return "15.4"; }
    std::optional<std::string> mailVersion() const override { return version; }
    std::vector<DiagnosticsReport::CrashReport> crashReports(double) const override { return {}; }
    CommandLogEntry sessionEntry(MailEngine& engine) const override {
        journal_.note("facts.sessionEntry");
        // Bound by reference and possibly empty. Without a self-check report the language token is
        // made from nothing, while the keymap is still read from the engine.
        const std::optional<SelfCheckReport>& report = engine.selfCheckReport();
        return CommandLogEntry::sessionLine(
            0, std::nullopt, std::nullopt, LogToken<VersionKind>::make(version),
            LogToken<LanguageCodeKind>::make(report ? report->language : std::nullopt),
            engine.settings().keymap, std::nullopt);
    }

    std::optional<std::string> version = "16.0";

private:
    Journal& journal_;
};

class RecordingDumpMode final : public DumpMode {
public:
    explicit RecordingDumpMode(Journal& journal) : journal_(journal) {}
    // Neither the permission nor the engine function is touched, so a test can pass a function
    // that must not be called.
    void run(const std::string& path, AccessibilityPermission&,
             const std::function<MailEngine&()>&) override {
        journal_.note("dump.run " + path);
    }

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
