#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/commands/CommandSpec.hpp"
#include "core/gate/CommandTicket.hpp"
#include "core/gate/GateInputs.hpp"
#include "core/gate/GateVerdict.hpp"
#include "core/gate/SelectMode.hpp"
#include "core/gate/SelectModeStep.hpp"
#include "core/gate/TicketCancellation.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyInput.hpp"
#include "core/mail/FocusSnapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova {

/// The prefix key the gate waits on, as shown in the prefix legend and announced to VoiceOver.
struct PendingPrefix {
    std::string key{};
    /// On the gate's clock.
    double deadline = 0;
    /// Seconds.
    double timeout = 0;

    bool operator==(const PendingPrefix&) const = default;
};

/// What a finished Select Mode step did to its session.
struct SelectModeUpdate {
    /// The session continues with this state.
    struct On {
        SelectMode state{};
        bool operator==(const On&) const = default;
    };
    /// The session ended.
    struct Off {
        bool operator==(const Off&) const = default;
    };
    using Value = std::variant<On, Off>;

    Value value;

    static SelectModeUpdate on(SelectMode state) { return {On{std::move(state)}}; }
    static SelectModeUpdate off() { return {Off{}}; }

    bool operator==(const SelectModeUpdate&) const = default;
};

/// Decides, for every key press while Mail is in front, whether the key reaches Mail, is
/// swallowed, or becomes a Command run now or after the one still running; and keeps the
/// tickets, the type-ahead queue, the prefix wait, the settle wait and the Select Mode sessions.
/// Main thread only; only its `cancellation` is shared with another thread.
class KeyGate {
public:
    /// A key event older than this (seconds), or of unknown age, is stale and passes.
    static constexpr double staleEventLimit = 0.2;
    /// Most Commands waiting behind the running one.
    static constexpr std::size_t maxQueued = 3;
    /// Seconds a pending Command may go without starting or ending before keys held behind it go
    /// on without it: far longer than any Command takes, so that only one that never ends meets it.
    static constexpr double stalledCommandCap = 30;

    /// `clock` gives the system uptime in seconds; prefix and settle deadlines are on it.
    explicit KeyGate(std::function<double()> clock);

    KeyGate(const KeyGate&) = delete;
    KeyGate& operator=(const KeyGate&) = delete;

    // Per key.

    /// What one key-down means.
    GateVerdict keyDown(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    /// Forgets the key code; true when its key-down was consumed, so the key-up must be too.
    bool keyUp(std::uint16_t keyCode);
    bool isConsumed(std::uint16_t keyCode) const;

    // Tickets and the queue.

    /// Starts a Command chosen outside the keyboard (palette, snippet picker); nothing while a
    /// Command runs or waits. The ticket is the running one.
    std::optional<CommandTicket> begin(Command command, CommandContext context, std::string keys);
    /// Makes the oldest queued Command the running one, when none runs.
    std::optional<QueuedCommand> next();
    /// Ends the running Command; false, changing nothing, for any other ticket. A successful
    /// focus-moving Command starts the settle wait.
    bool finish(const CommandTicket& ticket, bool succeeded);
    /// `finish`, then the step's update of its Select Mode session when the session still counts.
    bool finish(const CommandTicket& ticket, bool succeeded, const SelectModeUpdate& update);
    /// Whether Mail may still be moving keyboard focus after the ticket's Command.
    bool isSettling(const CommandTicket& after) const;
    /// Ends the ticket's settle wait: its window has changed. Told while the ticket's Command still
    /// runs, no settle wait follows it: Mail has moved the keyboard already, though a window that
    /// showed and closed again may have left it where it was.
    void noteFocusedWindowChanged(const CommandTicket& after);
    bool hasPendingCommand() const { return running_.has_value() || !queued_.empty(); }
    std::size_t queuedCount() const { return queued_.size(); }
    /// Keys are held for the keyboard (`HoldForKeyboard`) from a send or snippet chord typed while
    /// the compose window it is for opens, and after Escape typed to leave the search field Mail
    /// may still be moving the keyboard into, from a key typed while a picker acts on its pick, and
    /// from one typed while a Command closes the window that had the keyboard.
    /// Ends the hold once no Command is pending and the keyboard is where the held keys were typed
    /// for (the compose window, ready for the chord; the message list; wherever the pick or the
    /// closing left it), or
    /// once Mail has had as long as it may take to move it since the last pending Command ended, or
    /// `stalledCommandCap` since a pending one last started or ended; true when the held keys may go
    /// to `keyDown` again.
    bool keyboardArrived(const GateInputs& inputs);
    /// The epoch shared with the work on the engine's actions queue.
    const std::shared_ptr<TicketCancellation>& cancellation() const { return cancellation_; }

    // Prefix and Select Mode.

    /// The waiting prefix key while its deadline has not passed.
    std::optional<PendingPrefix> pendingPrefix() const;
    bool isInSelectMode() const { return selectKeys_; }
    /// The current session's state while Select Mode's keys are on.
    std::optional<SelectMode> selectMode() const;
    /// The state of a step's session, so that a queued step starts where its predecessor left.
    std::optional<SelectMode> selectModeState(const CommandTicket& ticket) const;
    /// Whether the ticket is a step of a session that still counts.
    bool isCurrent(const CommandTicket& ticket) const;
    void endSelectMode();
    /// Called after Select Mode starts, changes or ends.
    const std::function<void()>& onSelectModeChange() const { return onSelectModeChange_; }
    void setOnSelectModeChange(std::function<void()> observer) { onSelectModeChange_ = std::move(observer); }

    // Resets.

    /// Forgets everything and cancels every ticket issued so far.
    void reset();
    /// Forgets the consumed keys and the waiting prefix, for when key-ups may have been lost.
    void resetKeys();

    // Static tests.

    /// The context of a queued Command re-read just before it runs; nothing when Mail is not in
    /// front or does not own keyboard focus (`focus` is then not asked).
    static std::optional<CommandContext>
    contextForQueued(bool mailIsFrontmost, const std::function<bool()>& mailOwnsKeyboardFocus,
                     const std::function<std::optional<FocusSnapshot>()>& focus);
    /// How long Mail may take to settle after the Command moved focus.
    static double settleCap(Command command);
    /// A Command behind which typed keys are held: it moves focus or opens a picker or help.
    static bool isBarrier(Command command);
    /// The scalars of the keys that move in or act on a list: arrows, Return, Enter, Tab, the
    /// delete keys, Home, End and paging, as control characters and as function-key characters.
    static const std::set<char32_t>& listKeyScalars();
    /// The key's character is exactly one scalar of `listKeyScalars`.
    static bool isListKey(const KeyInput& input);

private:
    struct Held {
        /// `help`: taken by the help overlay, which its repeats scroll on.
        enum class Kind { command, prefix, swallowed, help };
        Kind kind = Kind::swallowed;
        Command command = Command::next;

        static Held commandKey(Command command) { return {Kind::command, command}; }
        static Held prefixKey() { return {Kind::prefix, Command::next}; }
        static Held swallowedKey() { return {Kind::swallowed, Command::next}; }
        static Held helpKey() { return {Kind::help, Command::next}; }
    };

    struct WaitingPrefix {
        std::string key{};
        double deadline = 0;
        double timeout = 0;
        /// The keymap in force when the prefix key was pressed; the second key is read in it.
        std::shared_ptr<const EffectiveKeymap> keymap{};
    };

    /// What held keys wait for: the window a Command opens, ready for the chord that started the
    /// hold; the message list after Escape left the search field; the end of a pick being carried
    /// out; or the window a closing one gives the keyboard back to.
    struct KeyboardWait {
        enum class Until { chordWindow, list, pickDone, windowClosed };
        Until until = Until::list;
        std::optional<ChordAction> chord{};
        /// The Command whose window or search field is coming.
        Command mover = Command::search;
        /// Moved on each start and end of a Command while the keys wait.
        double deadline = 0;
        /// Set by the first of Mail's own keys held (Escape, a shortcut): those wait no longer than
        /// Mail may take to move the keyboard.
        std::optional<double> mailKeyDeadline{};
    };

    /// Select Mode as an observer sees it: keys off, or on with the current session's state.
    struct SelectModeView {
        bool on = false;
        std::optional<SelectMode> state{};
        bool operator==(const SelectModeView&) const = default;
    };

    /// The key-down decision, before a hold for the keyboard may start after it.
    GateVerdict decide(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);

    // Side paths of the decision.
    GateVerdict holdText(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    /// A key typed while a picker acts on its pick.
    GateVerdict holdBehindPick(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    GateVerdict repeatDown(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    GateVerdict secondKey(const WaitingPrefix& prefix, std::uint16_t keyCode, const KeyInput& input,
                          const GateInputs& inputs);
    std::optional<GateVerdict> chordKey(std::uint16_t keyCode, const KeyInput& input,
                                        const GateInputs& inputs);
    GateVerdict sendKey(std::uint16_t keyCode, const GateInputs& inputs);
    GateVerdict sendAndArchiveKey(std::uint16_t keyCode, const GateInputs& inputs);
    GateVerdict snippetKey(std::uint16_t keyCode, const GateInputs& inputs);
    GateVerdict paletteKey(std::uint16_t keyCode, const GateInputs& inputs);
    GateVerdict unsubscribeKey(std::uint16_t keyCode, const GateInputs& inputs);
    std::optional<GateVerdict> selectModeKey(std::uint16_t keyCode, const KeyInput& input,
                                             const GateInputs& inputs);
    GateVerdict specialKey(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    GateVerdict unmappedKey(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    GateVerdict commandKey(std::uint16_t keyCode, Command command, CommandContext context,
                           const KeyInput& input, const GateInputs& inputs);
    GateVerdict prefixKey(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs);
    GateVerdict heldRepeat(std::uint16_t keyCode) const;
    GateVerdict holdForKeyboard(std::uint16_t keyCode);
    /// The hold a send or snippet chord starts while the window it is for is coming.
    std::optional<KeyboardWait> chordWait(const KeyInput& input, const GateInputs& inputs) const;
    /// The hold a text or list key starts while a Command closes the window that had the keyboard.
    std::optional<KeyboardWait> closingWait(const KeyInput& input, const GateInputs& inputs);
    /// The pending or settling Command, the last one, that moves the keyboard `move`.
    std::optional<Command> moving(FocusMove move) const;
    /// When a keyboard wait for `mover`'s window or search field, starting or restarting now, ends.
    double keyboardWaitDeadline(Command mover) const;
    /// A Command was accepted, started or ended: the keys held behind it wait anew, and keys may
    /// be held again behind the Commands a hold's cap let them go without.
    void restartKeyboardWait();
    /// Whether the window of `wait`'s Command is there and, for Send & Archive after a reply, shows
    /// what it answers.
    bool chordReady(const KeyboardWait& wait, const GateInputs& inputs);
    /// Whether what `wait` waits for has come, its Commands done.
    bool waitIsOver(const KeyboardWait& wait, const GateInputs& inputs);

    // Shared tests.
    bool barrierRunning() const;
    bool barrierQueued() const;
    /// Ends a settle wait whose deadline has passed or whose window changed; true while it lasts.
    bool settling(const GateInputs& inputs);
    /// The Command context when Mail owns keyboard focus and its focus classifies to one.
    static std::optional<CommandContext> focusContext(const GateInputs& inputs);
    void leftTheListTest(CommandContext context);

    // State changes.
    /// Accepts a key as a Command: runs it, queues it, or swallows it when the queue is full.
    GateVerdict issue(std::uint16_t keyCode, Command command, CommandContext context, std::string keys,
                      std::optional<SelectModeStep> step = std::nullopt,
                      std::optional<QuickFile> quickFile = std::nullopt);
    CommandTicket makeTicket(Command command, std::string keys, std::optional<SelectModeStep> step,
                             std::uint64_t session, std::optional<QuickFile> quickFile);
    void hold(std::uint16_t keyCode, Held held);
    void forget(std::uint16_t keyCode);
    const Held* held(std::uint16_t keyCode) const;
    GateVerdict swallowHolding(std::uint16_t keyCode);
    void dropBarriersFromQueue();

    // Select Mode sessions.
    SelectModeView selectModeView() const;
    /// Held by each operation that may change Select Mode: the outermost one tells the observer,
    /// once, when the whole operation is done, so the observer never finds the gate half-way.
    class SelectModeReport {
    public:
        explicit SelectModeReport(KeyGate& gate);
        SelectModeReport(const SelectModeReport&) = delete;
        SelectModeReport& operator=(const SelectModeReport&) = delete;
        // The observer may throw; it is not called while an exception unwinds the operation.
        ~SelectModeReport() noexcept(false);

    private:
        KeyGate& gate_;
        std::optional<SelectModeView> before_;
        int exceptions_;
    };
    void startSelectMode();
    void closeSelectKeys();
    void endSelectModeQuietly();
    void endSession(std::uint64_t session);
    void forgetIdleSessions();
    bool leftTheList(CommandContext context) const;

    std::shared_ptr<TicketCancellation> cancellation_;
    std::function<double()> clock_;
    /// Key codes whose key-down was consumed and for what; a handful at most, so a flat list.
    std::vector<std::pair<std::uint16_t, Held>> consumed_;
    std::optional<WaitingPrefix> prefix_;
    std::optional<CommandTicket> running_;
    std::vector<QueuedCommand> queued_;
    bool passUntilIdle_ = false;
    std::optional<double> settleDeadline_;
    std::optional<CommandTicket> settleTicket_;
    /// The running Command during which Mail's focused window changed.
    std::optional<CommandTicket> windowChangedWhileRunning_;
    std::optional<KeyboardWait> keyboardWait_;
    /// A hold ended on its cap with Commands still pending: the keys it let go, decided again, and
    /// those typed after them start no hold behind those Commands.
    bool keysWentOn_ = false;
    /// The last Command that moved the keyboard, and until when Mail may still be showing its
    /// window: its settle wait may end as the window shows, before it is ready for a chord.
    std::optional<std::pair<Command, double>> moved_;
    /// The search that last put the keyboard in Mail's search field, until an Escape's hold sees the
    /// list take it back or another Command moves it.
    std::optional<Command> searchedInto_;
    std::uint64_t nextID_ = 0;
    bool selectKeys_ = false;
    std::uint64_t selectSession_ = 0;
    /// Sessions that still matter; a session started but without a state yet maps to nothing.
    std::map<std::uint64_t, std::optional<SelectMode>> selectSessions_;
    std::function<void()> onSelectModeChange_;
    int openSelectModeReports_ = 0;
};

} // namespace kestrova
