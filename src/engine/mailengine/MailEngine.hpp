#pragma once

// The one long-lived coordinator between the event tap, the key gate, Mail and the application:
// it turns each key event into a verdict, hands accepted Commands to their workers, completes
// them, watches Mail settle and reports every outcome. All of its state belongs to the main
// thread, and every public method stops the program when called from another; work on its queues
// captures what it needs by value and holds the engine weakly. Its members are spread over several
// source files by topic.

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/Workers.hpp"
#include "platform/ax/AXElement.hpp"
#include "platform/ax/AXValue.hpp"
#include "platform/dispatch/Subscription.hpp"
#include "platform/events/Event.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

class ComposeTies;
class EffectiveKeymap;
class EventTap;
class KeyboardAccessibility;
class LayoutFallback;
class LayoutScanner;
class ListWatch;
class MailActions;
class MailEngineDelegate;
class MailFocus;
class PickerPresenting;
class PickerSessions;
class ReplyWorkflows;
class SelectModeActions;
class SelectModeRing;
class SelectModeWatcher;
class SelfCheckScheduler;
class TieWatch;
class UnsubscribeBlockRun;
class UnsubscribeBlockWork;
struct ActionResult;
struct CommandCompletion;
struct CommandRun;
struct ListWatchPlan;
struct MailAccess;
struct MailboxEntry;
struct MailStructureReading;
struct PalettePick;
struct PickerServices;
struct SelfCheckReport;
struct SnippetPick;
struct TiedOriginal;
using UnsubscribeBlockWorkMaker = std::function<std::shared_ptr<UnsubscribeBlockWork>()>;

namespace platform {
class AXObserver;
class Accessibility;
class Clock;
class Dispatch;
class EventServices;
class FileSource;
class HIDSystem;
class KeyboardLayouts;
class MainQueue;
class SerialQueue;
class SystemFacts;
class WorkQueue;
class Workspace;
struct RunningApplication;
} // namespace platform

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
        /// The application's one cache of Mail's strings, shared with every other reader of Mail.
        MailAdapterState& mailState;
        /// How Mail's string tables are loaded and Mail's language is told, for the actions.
        MailAdapterState::Loading mailStrings;
        /// Mail's string tables and the versions the self-check records.
        const platform::FileSource& files;
        const platform::SystemFacts& system;
    };

    /// Mail's bundle identifier: every process that has it counts as Mail.
    static constexpr std::string_view mailBundleIdentifier = "com.apple.mail";
    /// The process default messaging time-out, set through the system-wide element.
    static constexpr Duration defaultMessagingTimeout = Duration::seconds(0.5);

    /// Builds the engine and starts watching Mail's activation, launch and termination; no event
    /// tap yet. The actions lean on `replyWorkflows`; none: the engine's own, carried out in Mail.
    /// Main thread only.
    static std::shared_ptr<MailEngine> make(Ports ports, std::shared_ptr<PickerPresenting> pickers,
                                            std::shared_ptr<ReplyWorkflows> replyWorkflows = nullptr);
    MailEngine(const MailEngine&) = delete;
    MailEngine& operator=(const MailEngine&) = delete;
    /// Stops watching the workspace, then uninstalls the tap.
    ~MailEngine();

    // Offered to the application, all on the main thread.

    const KestrovaSettings& settings() const {
        requireMainQueue("MailEngine::settings");
        return settings_;
    }
    /// Takes the new record and reacts to what changed: the keys, switching on or off.
    void setSettings(KestrovaSettings settings);
    const EffectiveKeymap& effectiveKeymap() const {
        requireMainQueue("MailEngine::effectiveKeymap");
        return *effectiveKeymap_;
    }
    std::shared_ptr<MailEngineDelegate> delegate() const {
        requireMainQueue("MailEngine::delegate");
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<MailEngineDelegate> delegate) {
        requireMainQueue("MailEngine::setDelegate");
        delegate_ = std::move(delegate);
    }
    const std::optional<SelfCheckReport>& selfCheckReport() const;
    void setSelfCheckReport(std::optional<SelfCheckReport> report);
    /// Installs the event tap; false when the process is not trusted or the tap cannot be made.
    bool start();
    /// Uninstalls the tap, closes pickers and forgets all key state; `start` may follow.
    void stop();
    /// The Command workflows that carry Select Mode out in Mail and watch it meanwhile.
    void setSelectModeWorkflows(std::shared_ptr<SelectModeActions> actions,
                                std::shared_ptr<SelectModeWatcher> watcher);
    /// Each run of Unsubscribe & Block gets new work from `makeWork`.
    void setUnsubscribeBlockWork(UnsubscribeBlockWorkMaker makeWork);
    /// What the picker sessions reach Mail through besides the ports; before `start`.
    void setPickerServices(PickerServices services);

    // Key intake.

    /// The event tap's handler: the event to let through, or null to swallow it.
    platform::EventRef handle(platform::EventType type, const platform::EventRef& event);

    // Command run and completion, main thread.

    /// From any queue: `complete(run.ticket, result(engine))` on the main queue unless the engine
    /// is gone or the ticket was cancelled by then. `result` runs on the main thread. Public for
    /// the workers tests put in place through `workers()`.
    static void finishOnMain(const std::weak_ptr<MailEngine>& engine, const CommandRun& run,
                             std::function<CommandCompletion(MailEngine& engine)> result);

    // The reads for Settings and diagnostics; every completion runs on the main thread, at once
    // when there is nothing to read.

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

    // What the workers and the engine's parts share, main thread.

    /// Public for the tests that check each route apart from Mail with workers of their own.
    Workers& workers() {
        requireMainQueue("MailEngine::workers");
        return workers_;
    }
    const KeyGate& gate() const {
        requireMainQueue("MailEngine::gate");
        return gate_;
    }
    /// Made on first use.
    const std::shared_ptr<MailActions>& actions();
    /// Which message each open reply window answers; locked inside, shared with the queues. Public
    /// for the tests that wait for a tie, which shows nowhere before Send & Archive.
    const std::shared_ptr<ComposeTies>& ties() const {
        requireMainQueue("MailEngine::ties");
        return ties_;
    }
    bool mailIsFrontmost() const {
        requireMainQueue("MailEngine::mailIsFrontmost");
        return mailIsFrontmost_;
    }
    bool isTapInstalled() const;

private:
    /// The typed keys and Mail's pid of a queued Command.
    struct QueuedKeys {
        std::string key;
        std::int32_t pid = 0;
    };

    // What the workers and the parts reach besides the public methods, main thread.
    SelfCheckScheduler& selfCheck() {
        requireMainQueue("MailEngine::selfCheck");
        return *selfCheck_;
    }
    PickerSessions& pickerSessions() {
        requireMainQueue("MailEngine::pickerSessions");
        return *pickerSessions_;
    }
    SelectModeRing& selectModeRing() {
        requireMainQueue("MailEngine::selectModeRing");
        return *selectModeRing_;
    }
    /// Forgets every key, the waiting prefix, the running and queued Commands and the settle wait.
    void resetKeyState();
    /// Keeps the prefix legend in step with the prefix the gate waits on; `pid` places it.
    void notePrefix(std::optional<std::int32_t> pid);
    /// Opens the Command Palette on the main queue's next turn, unless something else holds the
    /// keyboard by then.
    void presentPalette(CommandContext context, std::int32_t pid);
    /// Opens the snippet picker on the main queue's next turn, with the same conditions.
    void presentSnippetPicker(std::int32_t pid);
    void updateFrontmost(const std::optional<platform::RunningApplication>& application);
    /// The frame of the process's frontmost normal window, origin at the top left of the primary
    /// screen; nothing when it shows none.
    std::optional<platform::AXRect> frontWindowFrame(std::int32_t pid) const;
    /// Made on first use.
    const std::shared_ptr<ListWatch>& listWatch();
    /// The one door of every ticketed Command: vetoes, then the worker of its route.
    void run(Command command, CommandContext context, const std::string& key, std::int32_t pid,
             const CommandTicket& ticket);
    /// As above, for a mailbox picked in the palette or a snippet picked for a compose window.
    void run(Command command, CommandContext context, const std::string& key, std::int32_t pid,
             const CommandTicket& ticket, std::optional<PalettePick> palettePick,
             std::optional<SnippetPick> snippetPick);
    /// The single end of every ticket.
    void complete(const CommandTicket& ticket, const CommandCompletion& result);

    MailEngine(Ports ports, std::shared_ptr<PickerPresenting> pickers,
               std::shared_ptr<ReplyWorkflows> replyWorkflows);
    /// Stops the program when `method` is called off the main queue, whose state it would race.
    void requireMainQueue(const char* method) const;
    /// The steps of construction that hand out weak references to the engine.
    void connect();
    void makeParts();
    static Workers defaultWorkers();

    // Lifecycle.
    void mailLaunched(const platform::RunningApplication& application);
    void applicationTerminated(const platform::RunningApplication& application);
    /// Closes every picker and ends the picker session quietly, then tells the delegate.
    void deactivate();
    static bool isMail(const platform::RunningApplication& application);
    /// An Accessibility frame in screen coordinates with the origin at the bottom left, through
    /// `ListNavigation::cocoaFrame`. Main thread only: it reads the screens.
    std::optional<platform::AXRect> screenFrame(const std::optional<platform::AXRect>& frame) const;

    // Key intake.
    platform::EventRef keyDown(const platform::EventRef& event);
    /// What became of a key-down, as its verdict is carried out.
    struct KeyDecision {
        /// The event does not reach Mail as it is.
        bool swallowed = false;
        /// A picker or the palette opens for it, and takes the keys typed after it.
        bool opensPicker = false;
    };
    /// The gate's verdict on a key-down `age` seconds old, carried out.
    KeyDecision decideKeyDown(const platform::EventRef& event, std::optional<double> age);
    /// Looks again shortly whether the keyboard has arrived for the keys held for it.
    void watchKeyboard();
    /// Once the keyboard is where the held keys were typed for, decides them again in their order
    /// and hands Mail those that pass.
    void releaseHeldKeys();
    /// Hands the keys typed after one that opened a picker to that picker, in order; once none is
    /// open, the rest are decided as typed.
    void handToPicker(const std::vector<platform::EventRef>& keys);
    /// A key that passed, to Mail, tagged so that the tap lets it by.
    void handOnToMail(const platform::Event& event);
    /// What the key types, read through the layout.
    KeyInput keyInputOf(const platform::Event& event);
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
    /// Completes a Command that failed before any work in Mail; `readsFrame` reads Mail's window
    /// frame first, on the actions queue.
    void carryOutFailure(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                         const CommandTicket& ticket, const ActionResult& result, bool readsFrame);
    /// Schedules a fresh self-check for a Command the report turned off, at most once per 30 s.
    void recheckTurnedOff(std::int32_t pid);
    /// How the readers that drive Mail reach it.
    MailAccess mailAccess() const;
    /// What a reply's run needs to tie the reply window that opens to its original.
    std::shared_ptr<const TieWatch> tieWatch() const;

    // The workers.
    /// The mail route's worker, on the actions queue: the Command's action in Mail with what its
    /// outcome needs read around it, then its completion.
    static void carryOut(const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    /// The Copy Message Link worker: the delegate copies, its answer ends the Command. Main thread.
    static void copyMessageLink(const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    /// What the snippet route takes along from the main thread.
    void prepareSnippet(CommandRun& commandRun) const;
    /// Actions queue: types the picked snippet into its compose window and completes the ticket.
    static void carryOutSnippet(const std::weak_ptr<MailEngine>& engine, const CommandRun& run);
    static void carryOutSelectStep(SelectModeActions& selectActions, const std::weak_ptr<MailEngine>& engine,
                                   const CommandRun& run);

    // Completion.
    /// From before the action of a Command that opens or closes a window until its settle watch
    /// ends, hears every change of Mail's focused window: one that shows and closes between two
    /// polls leaves no trace for them.
    void watchFocusedWindow(const CommandTicket& during, std::int32_t pid);
    /// Mail's focused window changed while `during` ran or settled.
    void focusedWindowChanged(const CommandTicket& during);
    /// Stops hearing of the focused window for `of`.
    void endFocusedWindowWatch(const CommandTicket& of);
    /// One poll, after `delay`, of whether Mail's focused window left `window`.
    void watchSettle(const CommandTicket& after, const platform::AXElement& window, std::int32_t pid,
                     Duration delay);
    /// Runs the next Command typed ahead, with its context read anew.
    void startNext();
    void settle(const CommandTicket& ticket, const CommandCompletion& result);
    void runQueued(const QueuedCommand& queued, const QueuedKeys& keys);

    Ports ports_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    Workers workers_;

    // The stored state, in the order the engine's design lists it.
    KestrovaSettings settings_;
    std::shared_ptr<const EffectiveKeymap> effectiveKeymap_;
    std::weak_ptr<MailEngineDelegate> delegate_;
    std::unique_ptr<LayoutScanner> layout_;
    std::unique_ptr<KeyboardAccessibility> accessibility_;
    std::shared_ptr<MailFocus> focus_;
    std::shared_ptr<ComposeTies> ties_;
    std::shared_ptr<MailActions> actions_;
    std::shared_ptr<ListWatch> listWatch_;
    std::shared_ptr<ReplyWorkflows> replyWorkflows_;
    std::optional<PendingPrefix> reportedPrefix_;
    std::shared_ptr<PickerPresenting> pickers_;
    std::int64_t resetEpoch_ = 0;
    std::shared_ptr<platform::SerialQueue> pickQueue_;
    std::unique_ptr<EventTap> tap_;
    bool mailIsFrontmost_ = false;
    std::optional<std::int32_t> mailPid_;
    platform::Subscription activationObserver_;
    std::vector<platform::Subscription> launchObservers_;
    std::shared_ptr<platform::SerialQueue> selfCheckQueue_;
    KeyGate gate_;
    std::optional<platform::AXElement> settleWindow_;
    /// What hears Mail's focused window change for the last Command that opens or closes a window.
    std::optional<std::pair<CommandTicket, std::shared_ptr<platform::AXObserver>>> focusedWindowWatch_;
    std::map<std::uint64_t, QueuedKeys> queuedKeys_;
    /// Key-downs the gate holds until the keyboard is where they were typed for, in their order.
    std::vector<platform::EventRef> keysHeldForKeyboard_;
    bool keyboardWatched_ = false;
    /// Keys handed on to Mail have not reached it yet: they go through the main queue.
    bool keysInTransit_ = false;
    std::shared_ptr<platform::SerialQueue> actionQueue_;
    std::optional<int> quickFileUndoSteps_;
    // The parts with state machines of their own; made once the engine can be held weakly, and
    // gone before the state above that they lean on.
    std::unique_ptr<PickerSessions> pickerSessions_;
    std::unique_ptr<SelectModeRing> selectModeRing_;
    std::unique_ptr<SelfCheckScheduler> selfCheck_;
    std::unique_ptr<UnsubscribeBlockRun> unsubscribeBlock_;
};

} // namespace kestrova
