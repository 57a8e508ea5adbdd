#pragma once

// The one long-lived coordinator between the event tap, the key gate, Mail and the application:
// it turns each key event into a verdict, hands accepted Commands to their workers, completes
// them, watches Mail settle and reports every outcome. All of its state belongs to the main
// thread; work on its queues captures what it needs by value and holds the engine weakly. Its
// members are spread over several source files by topic.

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/diagnostics/MailStructureReading.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/links/MessageLinkCopy.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/reports/SelfCheck.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/ListWatchPlan.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/events/EventTap.hpp"
#include "engine/keyboard/KeyboardAccessibility.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/ListWatch.hpp"
#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailMenuRecorder.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandOutcome.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "engine/mailengine/PalettePick.hpp"
#include "engine/mailengine/PaletteSession.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/mailengine/PickerSession.hpp"
#include "engine/mailengine/SelectModeActions.hpp"
#include "engine/mailengine/SelectModeWatcher.hpp"
#include "engine/mailengine/SnippetPick.hpp"
#include "engine/mailengine/SnippetSession.hpp"
#include "engine/mailengine/UnsubscribeBlockWork.hpp"
#include "engine/pickers/Pick.hpp"
#include "engine/pickers/PickResult.hpp"
#include "engine/pickers/PickerLoad.hpp"
#include "engine/pickers/PickerPresenting.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "platform/events/EventServices.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/keyboard/KeyboardLayouts.hpp"
#include "platform/system/HIDSystem.hpp"
#include "platform/system/SystemFacts.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

class MailEngine final : public std::enable_shared_from_this<MailEngine> {
public:
    /// What the engine reaches the system through; all must outlive the engine.
    struct Ports {
        platform::Accessibility& ax;
        platform::Clock& clock;
        platform::Dispatch& dispatch;
        platform::EventServices& events;
        platform::Workspace& workspace;
        platform::KeyboardLayouts& layouts;
        platform::HIDSystem& hid;
        /// How Mail's string tables are loaded and Mail's language is told, for the actions.
        MailAdapterState::Loading mailStrings;
        /// Mail's string tables and the versions the self-check records.
        const platform::FileSource& files;
        const platform::SystemFacts& system;
    };

    /// Mail's bundle identifier: every process that has it counts as Mail.
    static constexpr std::string_view mailBundleIdentifier = "com.apple.mail";
    /// The process default messaging time-out, set through the system-wide element.
    static constexpr float defaultMessagingTimeout = 0.5f;

    /// Everything `run` captured on the main thread for the worker of one Command: plain values
    /// and objects with locks of their own, so the worker never reads the engine's state.
    struct CommandRun {
        Command command = Command::next;
        CommandContext context = CommandContext::messageList;
        /// The typed keys, carried unchanged into the outcome.
        std::string key{};
        std::int32_t pid = 0;
        CommandTicket ticket{};
        std::shared_ptr<const TicketCancellation> cancellation{};
        /// Where the worker's result goes; reached without the engine.
        std::shared_ptr<platform::MainQueue> mainQueue{};
        /// The settings when the Command started; later changes do not reach it.
        KestrovaSettings settings{};
        /// The message-list follow-up; absent: the list is neither snapshotted nor read again.
        std::optional<ListWatchPlan> plan{};
        /// How often Undo is pressed.
        int undoPresses = 1;
        std::optional<PalettePick> palettePick{};
        std::optional<SnippetPick> snippetPick{};
        /// The Select Mode state of a step's session.
        std::optional<SelectMode> selectModeState{};
        std::shared_ptr<MailActions> actions{};
        /// The mail road's readings of the message list around the Command.
        std::shared_ptr<ListWatch> listWatch{};
        /// The snippet road's: the value of the date marker, made on the main thread, and the
        /// services it types through.
        std::string today{};
        std::shared_ptr<const PickerServices> services{};

        /// Workers test it between steps; once true they stop without completing.
        bool isCancelled() const { return cancellation->isCancelled(ticket); }
    };

    /// The workers `run` hands Commands to, one per road, and the engine's other outside work.
    ///
    /// To plug a worker in, define it in a MailEngine<Topic>.cpp file (a static function or a
    /// member of the engine) and name it in `MailEngine::standInWorkers` in MailEngineWorkers.cpp
    /// in place of the stand-in; tests may replace any entry through `workers()`. `run` has
    /// already put the work on the queue named at each road, so a worker does its job where it is
    /// called. The contract: every road ends in exactly one `complete(ticket, result)` on the main
    /// thread (post it with `finishOnMain`), or in nothing at all once the ticket is cancelled or
    /// the engine is gone.
    struct Workers {
        using Worker = std::function<void(const std::weak_ptr<MailEngine>& engine, const CommandRun& run)>;

        /// Actions queue: every Command of the mail route.
        Worker mail;
        /// Main queue, on its next turn: opens the mailbox or snooze picker.
        Worker picker;
        /// Main thread, at once: a mailbox chosen in the Command Palette.
        Worker palettePick;
        /// Main queue, on its next turn: Copy Message Link.
        Worker messageLink;
        /// Actions queue: inserts a chosen snippet.
        Worker snippet;
        /// Actions queue: Unsubscribe & Block.
        Worker unsubscribeBlock;
        /// Actions queue: one step of Select Mode.
        Worker selectModeStep;

        /// Main thread: opens the Command Palette for `context`.
        std::function<void(MailEngine& engine, CommandContext context, std::int32_t pid)> presentPalette;
        /// Main thread: opens the snippet picker.
        std::function<void(MailEngine& engine, std::int32_t pid)> presentSnippetPicker;
        /// Main thread: schedules a self-check of `mail` after `delay` seconds.
        std::function<void(MailEngine& engine, const platform::RunningApplication& mail, double delay,
                           int attempt)>
            scheduleSelfCheck;
        /// Main thread: brings Select Mode's watch and ring in step with the key gate.
        std::function<void(MailEngine& engine)> syncSelectMode;
        /// Main thread: reads the Select Mode ring's frame again.
        std::function<void(MailEngine& engine)> refreshRing;
    };

    /// Builds the engine and starts watching Mail's activation, launch and termination; no event
    /// tap yet. Main thread only.
    static std::shared_ptr<MailEngine> make(Ports ports, std::shared_ptr<PickerPresenting> pickers);
    MailEngine(const MailEngine&) = delete;
    MailEngine& operator=(const MailEngine&) = delete;
    /// Stops watching the workspace, then uninstalls the tap.
    ~MailEngine();

    // Offered to the application, all on the main thread.

    const KestrovaSettings& settings() const { return settings_; }
    /// Takes the new record and reacts to what changed: the keys, switching on or off.
    void setSettings(KestrovaSettings settings);
    const EffectiveKeymap& effectiveKeymap() const { return *effectiveKeymap_; }
    std::shared_ptr<MailEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MailEngineDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<SelfCheckReport>& selfCheckReport() const { return selfCheckReport_; }
    /// Written by the self-check when it accepts a report.
    void setSelfCheckReport(std::optional<SelfCheckReport> report) { selfCheckReport_ = std::move(report); }
    /// Installs the event tap; false when the process is not trusted or the tap cannot be made.
    bool start();
    /// Uninstalls the tap, closes pickers and forgets all key state; `start` may follow.
    void stop();

    // Key intake.

    /// The event tap's handler: the event to let through, or null to swallow it.
    platform::EventRef handle(platform::EventType type, const platform::EventRef& event);
    /// Keeps the prefix legend in step with the prefix the gate waits on; `pid` places it.
    void notePrefix(std::optional<std::int32_t> pid);

    // State, lifecycle and workspace.

    /// Forgets every key, the waiting prefix, the running and queued Commands and the settle wait.
    void resetKeyState();
    void updateFrontmost(const std::optional<platform::RunningApplication>& application);
    /// The frame of the process's frontmost normal window, origin at the top left of the primary
    /// screen; nothing when it shows none.
    std::optional<platform::AXRect> frontWindowFrame(std::int32_t pid) const;
    /// An Accessibility frame in screen coordinates with the origin at the bottom left, through
    /// `MailActions::cocoaFrame`. Main thread only: it reads the screens.
    std::optional<platform::AXRect> screenFrame(const std::optional<platform::AXRect>& frame) const;

    // Command run and completion, main thread.

    /// The one door of every ticketed Command: vetoes, then the worker of its road.
    void run(Command command, CommandContext context, const std::string& key, std::int32_t pid,
             const CommandTicket& ticket, std::optional<PalettePick> palettePick = std::nullopt,
             std::optional<SnippetPick> snippetPick = std::nullopt);
    /// The single end of every ticket.
    void complete(const CommandTicket& ticket, const CommandCompletion& result);
    /// One poll, after `delay` seconds, of whether Mail's focused window left `window`.
    void watchSettle(const CommandTicket& after, const platform::AXElement& window, std::int32_t pid,
                     double delay);
    /// Runs the next Command typed ahead, with its context read anew.
    void startNext();
    /// Completes a Command that failed before any work in Mail; `readsFrame` reads Mail's window
    /// frame first, on the actions queue.
    void carryOutFailure(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                         const CommandTicket& ticket, const ActionResult& result, bool readsFrame);
    /// Schedules a fresh self-check for a Command the report turned off, at most once per 30 s.
    void recheckTurnedOff(std::int32_t pid);
    /// From any queue: `complete(run.ticket, result(engine))` on the main queue unless the engine
    /// is gone or the ticket was cancelled by then. `result` runs on the main thread.
    static void finishOnMain(const std::weak_ptr<MailEngine>& engine, const CommandRun& run,
                             std::function<CommandCompletion(MailEngine& engine)> result);

    // Self-check and the reads for Settings and diagnostics; every completion runs on the main
    // thread, at once when there is nothing to read.

    /// Starts attempt `attempt` of a self-check of `mail` after `delay` seconds; attempt 1 begins
    /// a new self-check, which makes every older one stale.
    void scheduleSelfCheck(const platform::RunningApplication& mail, double delay, int attempt);
    const LayoutFallback& keyboardLayout() const;
    /// Where keyboard focus is, in a few words, read at once on the calling (main) thread.
    std::string currentContextLabel();
    void readMailStructure(std::function<void(const MailStructureReading&)> completion);
    /// The go-to mailboxes; none when untrusted or Mail is not running.
    void readMailboxes(std::function<void(const std::optional<std::vector<MailboxEntry>>&)> completion);
    /// Every mailbox of Mail's Move to menu, disabled ones included; none as `readMailboxes`.
    void readFilingMailboxes(std::function<void(const std::optional<std::vector<MailboxEntry>>&)> completion);
    /// The titles of Mail's flag colours that its menu shows; none as `readMailboxes`.
    void
    readFlagNames(std::function<void(const std::optional<std::map<FlagColor, std::string>>&)> completion);

    // Select Mode.

    /// The Command workflows that carry Select Mode out in Mail and watch it meanwhile.
    void setSelectModeWorkflows(std::shared_ptr<SelectModeActions> actions,
                                std::shared_ptr<SelectModeWatcher> watcher);
    /// Brings the watch and the ring in step with the key gate's Select Mode.
    void syncSelectMode();
    void selectModeEvent(SelectModeWatcher::Event event);
    /// Reads the ring's frame again; one read at a time, requests meanwhile make one follow-up.
    void refreshRing();
    /// Reports `frame` (application coordinates) when it differs from the one shown.
    void showRing(const std::optional<platform::AXRect>& frame);
    void startSelectWatch(std::int32_t pid);
    void stopSelectWatch();
    const std::optional<platform::AXRect>& ringFrame() const { return ringFrame_; }

    // Message links and Unsubscribe & Block.

    /// The Copy Message Link worker: the delegate copies, its answer ends the Command. Main thread.
    static void copyMessageLink(const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    /// Each run of Unsubscribe & Block gets new work from `makeWork`.
    void setUnsubscribeBlockWork(UnsubscribeBlockWorkMaker makeWork);

    // Picker session.

    const std::optional<PickerSession>& pickerSession() const { return pickerSession_; }
    void setPickerSession(std::optional<PickerSession> session) { pickerSession_ = std::move(session); }
    /// Ends the session and completes its ticket: with the outcome of `result`, or quietly.
    void endPicker(const PickerSession& session, const std::optional<PickResult>& result);
    /// Starts the session of a picker Command: shows its picker, then loads its content. Called
    /// on the main queue's turn after `run`.
    void presentPicker(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                       const CommandTicket& ticket);
    /// Starts the session of a mailbox chosen in the palette and acts on it at once, with no picker.
    void carryOutPalettePick(const PalettePick& palettePick, Command command, CommandContext context,
                             const std::string& key, std::int32_t pid, const CommandTicket& ticket);
    /// The picker's answer, on the main thread: acts on a pick that matches, or ends the session.
    void picked(const std::optional<Pick>& pick, const CommandTicket& ticket);
    /// The content read for the picker, on the main thread; nothing when the ticket was cancelled.
    void loaded(const std::optional<PickerLoad>& load, const CommandTicket& ticket);
    static PickerKind pickerKind(Command command);
    /// What the sessions reach Mail through besides the ports; main thread, before `start`.
    void setPickerServices(PickerServices services);

    // Command Palette and snippet picker.

    const std::optional<PaletteSession>& paletteSession() const { return paletteSession_; }
    const std::optional<SnippetSession>& snippetSession() const { return snippetSession_; }
    /// Opens the palette on the main queue's next turn, unless something else holds the keyboard
    /// by then.
    void presentPalette(CommandContext context, std::int32_t pid);
    void palettePicked(const std::optional<Pick>& pick, std::int64_t id);
    /// Opens the snippet picker on the main queue's next turn, with the same conditions.
    void presentSnippetPicker(std::int32_t pid);
    void snippetPicked(const std::optional<Pick>& pick, std::int64_t id);
    /// What the snippet road takes along from the main thread.
    void prepareSnippet(CommandRun& commandRun) const;
    /// Actions queue: types the picked snippet into its compose window and completes the ticket.
    static void carryOutSnippet(const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    /// The mail road's worker, on the actions queue: the Command's action in Mail with what its
    /// outcome needs read around it, then its completion.
    static void carryOut(const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    /// Ties the reply window that opens from `from` before `until` (seconds since 2001) to
    /// `original`, watching on the actions queue.
    void watchTie(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid,
                  double until);

    // What the workers share, main thread.

    Workers& workers() { return workers_; }
    KeyGate& gate() { return gate_; }
    const KeyGate& gate() const { return gate_; }
    PickerPresenting& pickers() { return *pickers_; }
    /// Made on first use.
    const std::shared_ptr<MailActions>& actions();
    /// Made on first use.
    const std::shared_ptr<ListWatch>& listWatch();
    const std::shared_ptr<MailFocus>& focus() const { return focus_; }
    /// Which message each open reply window answers; locked inside, shared with the queues.
    const std::shared_ptr<ComposeTies>& ties() const { return ties_; }
    /// The reply workflows the actions lean on; set before the first Command.
    void setReplyWorkflows(std::shared_ptr<ReplyWorkflows> workflows) {
        replyWorkflows_ = std::move(workflows);
    }
    LayoutScanner& layout() { return layout_; }
    const KeyboardAccessibility& keyboardAccessibility() const { return accessibility_; }
    const Ports& ports() const { return ports_; }
    platform::MainQueue& mainQueue() const { return *mainQueue_; }
    platform::SerialQueue& actionQueue() const { return *actionQueue_; }
    platform::SerialQueue& pickQueue() const { return *pickQueue_; }
    platform::SerialQueue& selfCheckQueue() const { return *selfCheckQueue_; }
    bool mailIsFrontmost() const { return mailIsFrontmost_; }
    std::optional<std::int32_t> mailPid() const { return mailPid_; }
    const std::optional<platform::AXElement>& settleWindow() const { return settleWindow_; }
    std::optional<int> quickFileUndoSteps() const { return quickFileUndoSteps_; }
    void setQuickFileUndoSteps(std::optional<int> steps) { quickFileUndoSteps_ = steps; }
    std::int64_t resetEpoch() const { return resetEpoch_; }
    const std::optional<PendingPrefix>& reportedPrefix() const { return reportedPrefix_; }
    bool isTapInstalled() const { return tap_ && tap_->isInstalled(); }

private:
    /// The typed keys and Mail's pid of a queued Command.
    struct QueuedKeys {
        std::string key;
        std::int32_t pid = 0;
    };

    MailEngine(Ports ports, std::shared_ptr<PickerPresenting> pickers);
    /// The steps of construction that hand out weak references to the engine.
    void connect();
    static Workers standInWorkers();

    // Self-check.
    void finishSelfCheckAttempt(const platform::RunningApplication& mail, std::int64_t generation,
                                int attempt, const std::optional<MailMenuRecorder::Recording>& recording,
                                const std::optional<SelfCheckReport>& report, std::uint64_t epoch);

    // Select Mode.
    static void carryOutSelectStep(SelectModeActions& selectActions, const std::weak_ptr<MailEngine>& engine,
                                   const CommandRun& run);
    void attachSelectWatch(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid,
                           std::int64_t generation);
    void ringFrameRead(int ring, const std::optional<platform::AXRect>& frame);
    void withdrawRing();

    // Message links and Unsubscribe & Block.
    static CommandCompletion linkCompletion(MailEngine& engine, const CommandRun& run,
                                            const std::optional<MessageLinkCopy>& copy);
    static void carryOutUnsubscribeBlock(std::shared_ptr<UnsubscribeBlockWork> work,
                                         const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    void unsubscribeBlockRead(
        const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
        const std::optional<platform::AXRect>& frame,
        const std::variant<UnsubscribeBlockWork::Reading, UnsubscribeBlockWork::ActionResultBox>& answer);
    void performUnsubscribeBlock(const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
                                 const std::optional<platform::AXRect>& frame,
                                 const std::vector<UnsubscribeBlock::SenderGroup>& groups);
    void finishUnsubscribeBlock(const CommandRun& run, const std::optional<platform::AXRect>& frame,
                                const ActionResult& result);

    // Lifecycle.
    void mailLaunched(const platform::RunningApplication& application);
    void applicationTerminated(const platform::RunningApplication& application);
    /// Closes every picker and ends the picker session quietly, then tells the delegate.
    void deactivate();
    static bool isMail(const platform::RunningApplication& application);

    // Key intake.
    platform::EventRef keyDown(const platform::EventRef& event);
    GateInputs gateInputs(std::int32_t pid, bool frontmost, std::optional<double> eventAge);
    /// Does what the verdict asks; true when the event is to be swallowed.
    bool carryOutVerdict(const GateVerdict& verdict, std::int32_t pid);
    void reportPrefix(const std::optional<PendingPrefix>& prefix, std::optional<std::int32_t> pid);

    // Command run.
    /// The list follow-up of `command` in `context`, or nothing when the list is not to be read.
    std::optional<ListWatchPlan> listWatchPlan(Command command, CommandContext context,
                                               bool quickFileMoves) const;
    CommandRun commandRun(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                          const CommandTicket& ticket) const;
    void runSelectModeStep(CommandRun commandRun);
    void runRoute(CommandRun commandRun);
    /// Hands `run` to `worker` on `queue` (null: at once on the main thread).
    void dispatch(const Workers::Worker& worker, platform::WorkQueue* queue, CommandRun commandRun);
    void completeQuietlyLater(const CommandTicket& ticket);
    /// One look of the tie watch; the next one holds the engine weakly.
    static void pollTie(const std::weak_ptr<MailEngine>& engine, const TiedOriginal& original,
                        const platform::AXElement& from, std::int32_t pid, double until);
    /// How the readers that drive Mail reach it.
    MailAccess mailAccess() const;

    // Picker sessions.
    /// A completion for the presenter that brings the pick to the main thread, then to `deliver`.
    PickerPresenting::Completion
    onMainThread(std::function<void(MailEngine& engine, std::optional<Pick> pick)> deliver);
    /// Stores a new session in phase `loading`.
    const PickerSession& startPickerSession(Command command, CommandContext context, const std::string& key,
                                            std::int32_t pid, const CommandTicket& ticket,
                                            std::optional<platform::AXRect> frame);
    bool holdsPickerSession(const CommandTicket& ticket,
                            std::initializer_list<PickerSession::Phase> phases) const;
    /// The work that snapshots the message list before a pick, for the session's follow-up;
    /// nothing to do without one. Runs on the picks queue.
    std::function<void()> listSnapshot(const PickerSession& session);
    /// Mail's calibrated strings, from the process's shared cache; for the picks queue.
    SnoozeDialog::StringsOf mailStrings() const;
    /// Reads the picker's content on the picks queue and hands it to `loaded`.
    void loadPicker(const PickerSession& session);
    /// Carries the pick out on the picks queue under its deadlines and starts the watchdog.
    void actOnPick(const PickerSession& session, const Pick& pick);
    void openPalette(CommandContext context, std::int32_t pid, const std::string& key, std::int64_t epoch);
    void openSnippetPicker(std::int32_t pid, const std::string& key, std::int64_t epoch);
    /// Whether a palette or snippet picker asked for in `epoch` may open now: nothing else holds
    /// the keyboard or a ticket, and no reset came in between.
    bool mayOpenPicker(std::int64_t epoch) const;

    // Completion.
    void settle(const CommandTicket& ticket, const CommandCompletion::Settle& settle);
    void runQueued(const QueuedCommand& queued, const QueuedKeys& keys);

    Ports ports_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    Workers workers_;

    // The stored state, in the order the engine's design lists it.
    KestrovaSettings settings_;
    std::shared_ptr<const EffectiveKeymap> effectiveKeymap_;
    std::weak_ptr<MailEngineDelegate> delegate_;
    std::optional<SelfCheckReport> selfCheckReport_;
    LayoutScanner layout_;
    KeyboardAccessibility accessibility_;
    std::shared_ptr<MailFocus> focus_;
    std::shared_ptr<ComposeTies> ties_ = std::make_shared<ComposeTies>();
    std::shared_ptr<MailActions> actions_;
    std::shared_ptr<ListWatch> listWatch_;
    std::shared_ptr<ReplyWorkflows> replyWorkflows_ = std::make_shared<UnbuiltReplyWorkflows>();
    std::optional<PendingPrefix> reportedPrefix_;
    std::shared_ptr<PickerPresenting> pickers_;
    std::optional<PickerSession> pickerSession_;
    std::int64_t resetEpoch_ = 0;
    std::shared_ptr<platform::SerialQueue> pickQueue_;
    std::unique_ptr<EventTap> tap_;
    bool mailIsFrontmost_ = false;
    std::optional<std::int32_t> mailPid_;
    platform::Subscription activationObserver_;
    std::vector<platform::Subscription> launchObservers_;
    std::shared_ptr<platform::SerialQueue> selfCheckQueue_;
    /// When a vetoed Command last asked for a self-check, seconds since 1970.
    std::optional<double> lastRecheck_;
    KeyGate gate_;
    std::optional<platform::AXElement> settleWindow_;
    std::map<std::uint64_t, QueuedKeys> queuedKeys_;
    std::shared_ptr<platform::SerialQueue> actionQueue_;
    std::optional<int> quickFileUndoSteps_;
    std::optional<PaletteSession> paletteSession_;
    std::int64_t paletteCount_ = 0;
    std::optional<SnippetSession> snippetSession_;
    std::int64_t snippetCount_ = 0;
    std::shared_ptr<const PickerServices> pickerServices_ = std::make_shared<const PickerServices>();
    /// Counts self-checks begun; an attempt of an older one is stale.
    std::int64_t selfCheckGeneration_ = 0;
    std::shared_ptr<SelectModeActions> selectActions_;
    std::shared_ptr<SelectModeWatcher> selectWatcher_;
    /// Counts Select Mode watches begun and stopped; a set-up of an older one is dropped.
    std::int64_t selectWatchGeneration_ = 0;
    /// A ring frame read is under way, and another was asked for meanwhile.
    bool ringRefreshing_ = false;
    bool ringRefreshAgain_ = false;
    /// The ring as last reported, in application coordinates.
    std::optional<platform::AXRect> ringFrame_;
    std::optional<platform::RepeatingTimer> ringTimer_;
};

} // namespace kestrova
