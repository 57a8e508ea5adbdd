/*
 * Plays scripts of key presses, Command finishes and queue steps against a KeyGate whose clock the
 * test sets, and checks the verdict, the state and the questions put to Mail. The fixture's fields
 * hold the answers of the GateInputs functions, which log a letter per call, so a script also pins
 * what the gate leaves unasked. play() keeps the issued tickets by id, and a later finish hands
 * the same ticket back. Scripts in one test continue from the state the last one left, so the
 * order of rows and of play() calls matters.
 */
#include "core/gate/KeyGate.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "support/core/keys/KeyPresses.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

// Readable failures: a verdict prints as its case and ticket.
void PrintTo(const CommandTicket& ticket, std::ostream* out) {
    *out << "#" << ticket.id << " " << rawValue(ticket.command) << " \"" << ticket.keys << "\" epoch "
         << ticket.epoch;
    if (ticket.selectModeStep) {
        *out << " step " << ticket.selectModeStep->value.index() << "/"
             << ticket.selectModeStep->ringStep().value_or(0) << " session " << ticket.selectModeSession;
    }
    if (ticket.quickFile) {
        *out << " filing " << ticket.quickFile->id;
    }
}

// GoogleTest finds PrintTo by argument-dependent lookup, so this function stands in the namespace
// of the verdict type and outside the unnamed one. std::visit needs a call operator for each
// alternative, so a new verdict case does not compile until Printer handles it.
void PrintTo(const GateVerdict& verdict, std::ostream* out) {
    struct Printer {
        std::ostream* out;
        void operator()(const GateVerdict::DismissHelp& v) const {
            *out << "dismissHelp(" << v.consume << ", " << v.keyCode << ")";
        }
        void operator()(const GateVerdict::Execute& v) const { accepted("execute", v.context, v.ticket); }
        void operator()(const GateVerdict::Enqueue& v) const { accepted("enqueue", v.context, v.ticket); }
        void operator()(const GateVerdict::OpenPalette& v) const {
            *out << "openPalette(" << rawValue(v.context) << ")";
        }
        void operator()(const GateVerdict::PassThrough&) const { *out << "passThrough"; }
        void operator()(const GateVerdict::Swallow&) const { *out << "swallow"; }
        void operator()(const GateVerdict::OpenSnippetPicker&) const { *out << "openSnippetPicker"; }
        void operator()(const GateVerdict::HoldForKeyboard&) const { *out << "holdForKeyboard"; }
        void operator()(const GateVerdict::TypeIntoPicker&) const { *out << "typeIntoPicker"; }
        void accepted(const char* name, CommandContext context, const CommandTicket& ticket) const {
            *out << name << "(" << rawValue(context) << ", ";
            PrintTo(ticket, out);
            *out << ")";
        }
    };
    std::visit(Printer{out}, verdict.value);
}

namespace {

// Virtual key codes.
namespace code {
// The code names the physical key and is what the gate remembers as held; the typed text is passed
// apart from it. So one code may come with different texts, as comma does with ";" on a German
// layout.
constexpr std::uint16_t a = 0, s = 1, g = 5, v = 9, q = 12, z = 6, x = 7, c = 8, e = 14, r = 15, one = 18,
                        eight = 28, u = 32, i = 34, j = 38, k = 40, semicolon = 41, slash = 44, n = 45,
                        m = 46, comma = 43, returnKey = 36, space = 49, escape = 53, down = 125, up = 126;
} // namespace code

// AppKit delivers arrow keys as function-key characters from the private use area, so the tests
// pass these UTF-8 strings as the typed text.
const std::string downArrow = "\xEF\x9C\x81"; // U+F701
const std::string upArrow = "\xEF\x9C\x80";   // U+F700

// Events of a script.
struct Key {
    std::uint16_t code = 0;
    KeyInput input;
    bool isUp = false;
};
/// The engine reports the Command of ticket `id` done.
struct Finish {
    // Only the id is given here. play() looks up the ticket the gate issued under it, so a finish
    // for an id that was never issued throws instead of going unnoticed.
    std::uint64_t id = 0;
    bool succeeded = true;
    std::optional<SelectModeUpdate> update{};
    bool accepted = true;
};
/// The engine starts the oldest queued Command.
struct Next {};
using Event = std::variant<Key, Finish, Next>;

Key down(std::uint16_t keyCode, std::string character, Modifiers modifiers = {}) {
    return {keyCode, KeyInput{std::move(character), modifiers, false}};
}
Key repeat(std::uint16_t keyCode, std::string character, Modifiers modifiers = {}) {
    return {keyCode, KeyInput{std::move(character), modifiers, true}};
}
Key up(std::uint16_t keyCode) {
    return {keyCode, KeyInput{}, true};
}
Finish finish(std::uint64_t id, bool succeeded = true) {
    return {id, succeeded, std::nullopt};
}
Finish finish(std::uint64_t id, SelectModeUpdate update) {
    return {id, true, std::move(update)};
}

/// What the engine can observe of the gate after an event.
struct GateState {
    // True also between a finish and the next start as long as Commands are queued: with one
    // running and one queued, a finish leaves pending true and queued at 1.
    bool pending = false;
    std::size_t queued = 0;
    /// The event's key code is held as consumed, so its key-up is swallowed.
    bool held = false;
    // Compared with its deadline and wait, so the scripts pin when a sequence expires: "g" typed
    // at 100 with a wait of 1 gives {"g", 101, 1}.
    std::optional<PendingPrefix> prefix{};
    // On from the moment a start is accepted, before the engine has reported a state, so it may be
    // true while selectMode() is still empty.
    bool selectMode = false;
    bool operator==(const GateState&) const = default;
};

void PrintTo(const GateState& state, std::ostream* out) {
    *out << "{pending " << state.pending << ", queued " << state.queued << ", held " << state.held;
    if (state.prefix) {
        *out << ", prefix " << state.prefix->key << " until " << state.prefix->deadline << " ("
             << state.prefix->timeout << " s)";
    }
    *out << ", selectMode " << state.selectMode << "}";
}

/// One line of a script: at `clock`, `event` gives `verdict` (for a key-up: swallow when the
/// key-up is swallowed), leaves the gate in `state`, and asks the GateInputs functions in the order
/// `calls` spells: O mailOwnsKeyboardFocus, W focusedWindowChangedSinceCommand, F focus,
/// C composeWindow, A sendAndArchiveWindow, P snippetWindow, M messagesShown, N selectedMessageCount.
struct ScriptLine {
    double clock;
    Event event;
    // Compared only for key events; rows with a finish or a queue step leave it empty, and it is
    // not looked at.
    std::optional<GateVerdict> verdict{};
    GateState state;
    std::string calls{};
};

const GateVerdict pass = GateVerdict::passThrough();
const GateVerdict swallow = GateVerdict::swallow();

// Builds the ticket the gate is expected to issue, with epoch 0, the value before the first reset.
// A ticket issued after a reset has to be written out with its own epoch.
CommandTicket ticket(std::uint64_t id, Command command, std::string keys,
                     std::optional<SelectModeStep> step = std::nullopt, std::uint64_t session = 0,
                     std::optional<QuickFile> quickFile = std::nullopt) {
    return {id, command, 0, std::move(keys), std::move(step), session, std::move(quickFile)};
}
GateVerdict run(std::uint64_t id, Command command, std::string keys,
                CommandContext context = CommandContext::messageList) {
    return GateVerdict::execute(command, context, ticket(id, command, std::move(keys)));
}
GateVerdict wait(std::uint64_t id, Command command, std::string keys,
                 CommandContext context = CommandContext::messageList) {
    return GateVerdict::enqueue(command, context, ticket(id, command, std::move(keys)));
}
GateVerdict runStep(std::uint64_t id, Command command, std::string keys, SelectModeStep step,
                    std::uint64_t session) {
    return GateVerdict::execute(command, CommandContext::messageList,
                                ticket(id, command, std::move(keys), std::move(step), session));
}
GateVerdict waitStep(std::uint64_t id, Command command, std::string keys, SelectModeStep step,
                     std::uint64_t session) {
    return GateVerdict::enqueue(command, CommandContext::messageList,
                                ticket(id, command, std::move(keys), std::move(step), session));
}

// Focus snapshots of Mail's places.
FocusSnapshot inViewer(std::string role, std::optional<std::string> identifier = std::nullopt) {
    // Describes focus in a standard window that has a message list. The other snapshots start from
    // this one, and messageWindowFocus turns its list facts round. A snapshot is a plain value, so
    // a test moves the focus by assigning another one to the fixture.
    FocusSnapshot snapshot;
    snapshot.role = std::move(role);
    snapshot.identifier = std::move(identifier);
    snapshot.ancestorWalkReachedWindow = true;
    snapshot.windowRole = "AXWindow";
    snapshot.windowSubrole = "AXStandardWindow";
    snapshot.windowHasMessageList = true;
    return snapshot;
}
FocusSnapshot listFocus() {
    return inViewer("AXTable", "Mail.messageList");
}
FocusSnapshot paneFocus() {
    return inViewer("AXWebArea");
}
FocusSnapshot textFieldFocus() {
    return inViewer("AXTextField");
}
FocusSnapshot messageWindowFocus() {
    FocusSnapshot snapshot = inViewer("AXWebArea");
    snapshot.windowHasMessageList = false;
    snapshot.windowLacksMessageList = true;
    snapshot.ancestorRoles = {"AXGroup", "AXGroup"};
    snapshot.ancestorIdentifiers = {"message_view", "_MAIL_MESSAGE_CONTENT"};
    return snapshot;
}

/// A compose window that Send applies to; `tied` makes it a reply Send & Archive applies to.
ComposeWindowFacts tiedComposeWindow(bool tied = false) {
    // isTied is the only fact that varies, so the tests for Send and for Send & Archive differ in
    // nothing else about the window. With false it still describes a window that Send accepts.
    ComposeWindowFacts facts;
    facts.windowRole = "AXWindow";
    facts.windowSubrole = "AXStandardWindow";
    facts.windowHasMessageList = false;
    facts.sendItemEnabled = true;
    facts.isTied = tied;
    facts.hasSubjectField = true;
    facts.editableBodies = 1;
    facts.focusInMessage = true;
    return facts;
}

QuickFile filing(std::string id, KeyBinding key) {
    QuickFile quickFile;
    quickFile.id = std::move(id);
    quickFile.mailbox = {"Receipts"};
    quickFile.key = std::move(key);
    return quickFile;
}

std::shared_ptr<const EffectiveKeymap> sharedKeymap(BaseKeymap base, std::vector<QuickFile> quickFiles = {}) {
    return std::make_shared<const EffectiveKeymap>(base, KeyOverrides::none(), ReplyKey::reply, SendKey::send,
                                                   std::move(quickFiles));
}

// The ring index also fills the third field, so listSession(3) and listSession(4) are unequal and
// a test can tell which state the gate kept.
SelectMode listSession(int ring) {
    return SelectMode{ring, RowIdentity{"Hello", "9:41", "Ada"}, {ring}, 10};
}

class KeyGateTest : public ::testing::Test {
protected:
    double now = 100;
    // now is declared before the gate and read whenever the gate asks its clock, so setting now
    // moves the gate's time without any real waiting.
    KeyGate gate{[this] { return now; }};

    // What the fake GateInputs functions answer, and the log of their calls.
    std::string calls{};
    bool ownsFocus = true;
    std::optional<FocusSnapshot> focus = listFocus();
    bool windowChanged = false;
    std::optional<ComposeWindowFacts> composeFacts{};
    std::optional<ComposeWindowFacts> sendAndArchiveFacts{};
    std::optional<ComposeWindowFacts> snippetFacts{};
    std::optional<int> messagesShown{};
    std::optional<int> selectedCount{};

    GateInputs inputs = makeInputs();
    // Holds the tickets the gate really issued, by id. References into a std::map stay valid when
    // more entries are inserted, so a test may keep one across later scripts.
    std::map<std::uint64_t, CommandTicket> tickets;

    // The lambdas read the fixture's fields when called, so a later assignment to focus takes
    // effect at once. For the same reason, replacing inputs with a new makeInputs() restores the
    // enabled, frontmost and secure-input settings and the keymap, but not the answers held in the
    // fixture.
    GateInputs makeInputs() {
        GateInputs made;
        made.isEnabled = true;
        made.mailIsFrontmost = true;
        made.eventAge = 0.01;
        made.keymap = sharedKeymap(BaseKeymap::gmail);
        made.mailOwnsKeyboardFocus = [this] { return log('O', ownsFocus); };
        made.focusedWindowChangedSinceCommand = [this] { return log('W', windowChanged); };
        made.focus = [this] { return log('F', focus); };
        made.composeWindow = [this] { return log('C', composeFacts); };
        made.sendAndArchiveWindow = [this] { return log('A', sendAndArchiveFacts); };
        made.snippetWindow = [this] { return log('P', snippetFacts); };
        made.messagesShown = [this] { return log('M', messagesShown); };
        made.selectedMessageCount = [this] { return log('N', selectedCount); };
        return made;
    }

    // Appends the letter before answering, so the log shows the order of calls as well as their
    // number: "OOF" means that keyboard ownership was asked twice and then the focus once.
    template <typename T> T log(char call, const T& answer) {
        calls += call;
        return answer;
    }

    // Runs the rows in order against the one gate and does not stop at a failed expectation, so
    // one wrong row can make the later ones fail too; read the lowest row number first. The number
    // is the row's place in this call's list and starts at 0 again for the next play().
    void play(const std::vector<ScriptLine>& rows) {
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const ScriptLine& row = rows[index];
            SCOPED_TRACE("row " + std::to_string(index));
            // The clock is set before the event so that the gate sees the row's time, and the log
            // is cleared so that it holds this row's calls alone.
            now = row.clock;
            calls.clear();
            // Stays false for finishes and queue steps, which have no key code, so their expected
            // state leaves held false even while some key is down.
            bool held = false;
            if (const auto* key = std::get_if<Key>(&row.event)) {
                const GateVerdict verdict = key->isUp ? (gate.keyUp(key->code) ? swallow : pass)
                                                      : gate.keyDown(key->code, key->input, inputs);
                // Recorded from the gate's own verdict and not from the row's, so a later finish
                // gives back what was really issued. Verdicts without a ticket, such as swallow,
                // record nothing.
                if (const CommandTicket* issued = verdict.ticket()) {
                    tickets[issued->id] = *issued;
                }
                EXPECT_EQ(verdict, row.verdict);
                held = gate.isConsumed(key->code);
            } else if (const auto* done = std::get_if<Finish>(&row.event)) {
                const CommandTicket& finished = tickets.at(done->id);
                const bool accepted = done->update ? gate.finish(finished, done->succeeded, *done->update)
                                                   : gate.finish(finished, done->succeeded);
                EXPECT_EQ(accepted, done->accepted);
            } else {
                // The entry that starts is dropped here; the row checks only how the queue length
                // and pending change. Tests that need the entry call gate.next() themselves.
                gate.next();
            }
            EXPECT_EQ(state(held), row.state);
            EXPECT_EQ(calls, row.calls);
        }
    }

    GateState state(bool held) const {
        return {gate.hasPendingCommand(), gate.queuedCount(), held, gate.pendingPrefix(),
                gate.isInSelectMode()};
    }
};

// The states that recur.
const GateState idle{};
const GateState heldIdle{.held = true};
const GateState running{.pending = true};
const GateState runningHeld{.pending = true, .held = true};
GateState queuedHeld(std::size_t count) {
    return {.pending = true, .queued = count, .held = true};
}

// With one Command running, three more fit in the queue. Only an accepted Command takes an id: the
// m that is dropped behind three others uses none, so the same key gets ticket 5 once there is
// room.
TEST_F(KeyGateTest, CommandsRunOneAtATimeWithThreeTypedAhead) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, up(code::e), swallow, running, ""},
        {100, down(code::e, "e"), wait(2, Command::archive, "e"), queuedHeld(1), "OF"},
        {100, down(code::s, "s"), wait(3, Command::toggleFlag, "s"), queuedHeld(2), "OF"},
        {100, down(code::z, "z"), wait(4, Command::undo, "z"), queuedHeld(3), "OF"},
        // A fourth is dropped, not delayed, and uses no ticket id; its key-up is swallowed too.
        {100, down(code::m, "m"), swallow, queuedHeld(3), "OF"},
        {100, up(code::m), swallow, {.pending = true, .queued = 3}, ""},
        {100, Next{}, std::nullopt, {.pending = true, .queued = 3}, ""},
        {100, finish(1), std::nullopt, {.pending = true, .queued = 3}, ""},
        {100, Next{}, std::nullopt, {.pending = true, .queued = 2}, ""},
        {100, down(code::m, "m"), wait(5, Command::toggleMute, "m"), queuedHeld(3), "OF"},
    });
    // The queue keeps the order of typing.
    std::vector<Command> order;
    // Ticket 1 was finished and 2 started in the script, so the loop goes on from 2. It finishes
    // the running ticket, starts the next and ends when the queue is empty, which yields tickets
    // 3, 4 and 5 in the order typed.
    std::uint64_t runningID = 2;
    while (gate.finish(tickets.at(runningID), true)) {
        const auto entry = gate.next();
        if (!entry) {
            break;
        }
        order.push_back(entry->command);
        runningID = entry->ticket.id;
    }
    EXPECT_EQ(order, (std::vector{Command::toggleFlag, Command::undo, Command::toggleMute}));
}

// The empty call logs matter here: while Kestrova is off, another application is in front or
// secure input is on, no function of GateInputs may be called, and even a prefix key and the
// palette chord leave no trace in the gate.
TEST_F(KeyGateTest, KeysOutsideKestrovasBusinessPassWithoutAskingMail) {
    struct Case {
        const char* name;
        bool isEnabled;
        bool mailIsFrontmost;
        bool secureInputActive;
    };
    for (const Case& c : {Case{"disabled", false, true, false}, Case{"otherApplication", true, false, false},
                          Case{"secureInput", true, true, true}}) {
        SCOPED_TRACE(c.name);
        inputs.isEnabled = c.isEnabled;
        inputs.mailIsFrontmost = c.mailIsFrontmost;
        inputs.secureInputActive = c.secureInputActive;
        play({
            {100, down(code::e, "e"), pass, idle, ""},
            {100, down(code::g, "g"), pass, idle, ""},
            {100, down(code::k, "k", Modifiers::command), pass, idle, ""},
            {100, up(code::e), pass, idle, ""},
        });
    }
}

// A g typed at 100 waits until 101, so i at 100.5 completes g i. In the next round the deadline is
// 103, and e at 103.5 starts anew as a first key. The deadline itself is already too late: at 121
// sharp, a prefix due at 121 is no longer reported. The g is swallowed when typed and is not given
// back to Mail when its sequence fails.
TEST_F(KeyGateTest, PrefixWaitsForItsSecondKeyUntilTheDeadline) {
    play({
        {100, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 101, 1}}, "OF"},
        {100.2, up(code::g), swallow, {.prefix = PendingPrefix{"g", 101, 1}}, ""},
        {100.5, down(code::i, "i"), run(1, Command::goToInbox, "g i"), runningHeld, "OF"},
        {100.6, finish(1), std::nullopt, idle, ""},
        // After the deadline the next key is a first key.
        {102, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 103, 1}}, "OF"},
        {103.5, down(code::e, "e"), run(2, Command::archive, "e"), runningHeld, "OF"},
        {103.6, finish(2), std::nullopt, idle, ""},
        // Escape cancels the sequence: swallowed, nothing runs.
        {110, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 111, 1}}, "OF"},
        {110.5, down(code::escape, escapeCharacter), swallow, heldIdle, "OF"},
        // So does a second key that completes no sequence.
        {112, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 113, 1}}, "OF"},
        {112.5, down(code::z, "z"), swallow, heldIdle, "OF"},
        // A key that types nothing passes and drops the prefix.
        {114, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 115, 1}}, "OF"},
        {114.5, down(code::down, downArrow), pass, idle, ""},
        // An expired prefix is no longer reported.
        {120, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 121, 1}}, "OF"},
        {121, up(code::g), swallow, idle, ""},
        {130,
         down(code::eight, "*", Modifiers::shift),
         swallow,
         {.held = true, .prefix = PendingPrefix{"*", 131, 1}},
         "OF"},
        {130.3, down(code::a, "a"), run(3, Command::selectAll, "* a"), runningHeld, "OF"},
    });
}

// VoiceOver stretches the wait to 2.5 s, so i at 102 is still in time for a g typed at 100. By
// then inputs holds a keymap built on BaseKeymap::none, yet g i runs, so a change of keymap
// halfway does not break a sequence already begun.
TEST_F(KeyGateTest, SecondKeyIsReadInTheKeymapOfItsPrefixKey) {
    inputs.voiceOverRunning = true;
    play(
        {{100, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 102.5, 2.5}}, "OF"}});
    inputs.keymap = sharedKeymap(BaseKeymap::none);
    play({{102, down(code::i, "i"), run(1, Command::goToInbox, "g i"), runningHeld, "OF"}});
}

// A slow keys delay of 0.5 s doubles the usual wait of 1 s, so the deadline is 102 instead of 101.
TEST_F(KeyGateTest, PrefixWaitStretchesWithSlowKeys) {
    inputs.slowKeysDelay = 0.5;
    play({{100, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 102, 2}}, "OF"}});
}

TEST_F(KeyGateTest, StaleKeysPassAndLateTypingDropsQueuedBarriers) {
    // An age that is unknown, or as high as 0.3 s, makes the gate pass the key without asking Mail
    // anything; 0.01 s counts as fresh.
    inputs.eventAge = std::nullopt;
    play({{100, down(code::e, "e"), pass, idle, ""}});
    inputs.eventAge = 0.3;
    play({
        {100, down(code::j, "j"), pass, idle, ""},
        {100, down(code::k, "k", Modifiers::command), pass, idle, ""},
    });
    inputs.eventAge = 0.01;
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
        {100, down(code::c, "c"), wait(3, Command::compose, "c"), queuedHeld(2), "OF"},
    });
    // A late j goes to Mail at once, and the queued compose, a barrier, leaves the queue, which
    // falls from 2 to 1. The flag Command is no barrier, so it stays and is the next to start.
    inputs.eventAge = 0.3;
    play({{100, down(code::j, "j"), pass, {.pending = true, .queued = 1}, ""}});
    EXPECT_TRUE(gate.finish(tickets.at(1), true));
    EXPECT_EQ(gate.next()->command, Command::toggleFlag);
}

// Compose waits in the queue and will move the keyboard to its window, so keys typed after it are
// neither run nor passed on: j and the arrow are swallowed and lost, and the queue stays at 1. In
// a text field the same j is text and passes.
TEST_F(KeyGateTest, KeysTypedBehindABarrierAreHeldFromMail) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::c, "c"), wait(2, Command::compose, "c"), queuedHeld(1), "OF"},
        {100, down(code::j, "j"), swallow, queuedHeld(1), "OF"},
        {100, down(code::down, downArrow), swallow, queuedHeld(1), "OF"},
        {100, up(code::j), swallow, {.pending = true, .queued = 1}, ""},
    });
    focus = textFieldFocus();
    play({{100, down(code::j, "j"), pass, {.pending = true, .queued = 1}, "OF"}});
}

// Once a barrier runs instead of waiting, letters pass without a question to Mail, and even g
// starts no sequence.
TEST_F(KeyGateTest, CommandKeysPassWhileABarrierRuns) {
    play({
        {100, down(code::r, "r"), run(1, Command::reply, "r"), runningHeld, "OF"},
        {100, down(code::j, "j"), pass, running, ""},
        {100, down(code::g, "g"), pass, running, ""},
    });
}

// In the log "OOF", ownership is asked twice and then the focus, which gives the palette its
// context. While a Command runs, the chord passes with no question at all; in a text field, which
// is no Command context, it passes only after asking.
TEST_F(KeyGateTest, PaletteChordOpensThePaletteForTheContext) {
    play({
        {100, down(code::k, "k", Modifiers::command), GateVerdict::openPalette(CommandContext::messageList),
         heldIdle, "OOF"},
        {100, up(code::k), swallow, idle, ""},
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::k, "k", Modifiers::command), pass, running, ""},
    });
    EXPECT_TRUE(gate.finish(tickets.at(1), true));
    focus = textFieldFocus();
    play({{101, down(code::k, "k", Modifiers::command), pass, idle, "OOF"}});
}

TEST_F(KeyGateTest, HelpOverlayTakesTheNextKey) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
        {100,
         down(code::g, "g"),
         swallow,
         {.pending = true, .queued = 1, .held = true, .prefix = PendingPrefix{"g", 101, 1}},
         "OF"},
    });
    inputs.helpVisible = true;
    // The overlay drops what was typed ahead.
    play({{100, down(code::j, "j"), GateVerdict::dismissHelp(true, code::j), runningHeld, "O"}});
    EXPECT_TRUE(gate.finish(tickets.at(1), true));
    // The first argument of the help verdict says whether the key was taken: j is, so its key-up
    // is swallowed, while ⌘C is not and its key-up goes to Mail. None of these presses asks for
    // the focus, since the overlay gets the key wherever in Mail the focus is.
    play({
        {100, down(code::j, "j"), GateVerdict::dismissHelp(true, code::j), heldIdle, "O"},
        {100, up(code::j), swallow, idle, ""},
        {100, down(code::c, "c", Modifiers::command), GateVerdict::dismissHelp(false, code::c), idle, "O"},
        {100, up(code::c), pass, idle, ""},
        // A key held down repeats into the overlay its key-down went to, which scrolls on it; a
        // repeat of a key held from before the overlay showed is dropped with its key.
        {100, down(code::down, downArrow), GateVerdict::dismissHelp(true, code::down), heldIdle, "O"},
        {100.1, repeat(code::down, downArrow), GateVerdict::dismissHelp(true, code::down), heldIdle, "O"},
        {100.2, repeat(code::s, "s"), swallow, heldIdle, ""},
        {100.3, up(code::down), swallow, idle, ""},
    });
    // Focus in one of Kestrova's panels: the key is decided as if the overlay were not shown.
    ownsFocus = false;
    play({{100, down(code::e, "e"), pass, idle, "OO"}});
}

TEST_F(KeyGateTest, PickerTakesTheKeysAndEmptiesTheQueue) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
    });
    // After the first key the queued Command is gone, but the running one is left to finish.
    // Repeats are swallowed without a question, also for s, whose key-down came before the picker,
    // so the picker gets a held key once.
    inputs.pickerPresented = true;
    // Typed before the picker's panel had the keyboard, which Mail still holds: the picker's.
    const GateVerdict intoPicker = GateVerdict::typeIntoPicker();
    play({
        {100, down(code::j, "j"), intoPicker, runningHeld, "O"},
        {100, repeat(code::s, "s"), swallow, runningHeld, ""},
        {100, repeat(code::j, "j"), swallow, runningHeld, ""},
        {100, down(code::c, "c", Modifiers::command), intoPicker, runningHeld, "O"},
    });
    // Once the panel has the keyboard, what still reaches the tap is the panel's own to take.
    ownsFocus = false;
    play({{100, down(code::j, "j"), pass, running, "O"}});
}

TEST_F(KeyGateTest, KeysTypedWhileAPickIsCarriedOutWaitForItAndAreDecidedInOrder) {
    const GateVerdict heldForKeyboard = GateVerdict::holdForKeyboard();
    play({{100, down(code::v, "v"), run(1, Command::moveTo, "v"), runningHeld, "OF"}});
    inputs.pickerActing = true;
    // Nothing waits yet: a shortcut is Mail's, a letter outside the list or a late one passes.
    focus = textFieldFocus();
    play({
        {100.1, down(code::c, "c", Modifiers::command), pass, running, ""},
        {100.1, down(code::j, "j"), pass, running, "OF"},
    });
    focus = listFocus();
    inputs.eventAge = 0.3;
    play({{100.1, down(code::j, "j"), pass, running, ""}});
    inputs.eventAge = 0.01;
    // The first held key is what makes later ones wait: ⌘C passed at 100.1 with nothing held, but
    // at 100.3 it is held behind g, and without asking Mail. The g starts no prefix yet, since it
    // is decided only when it is handed in again.
    play({
        {100.2, down(code::g, "g"), heldForKeyboard, runningHeld, "OF"},
        {100.2, up(code::g), swallow, running, ""},
        // Behind a held key, a shortcut waits too, so as not to overtake it.
        {100.3, down(code::c, "c", Modifiers::command), heldForKeyboard, runningHeld, ""},
    });
    // The keys are released only when the pick is no longer acting and the move's ticket is
    // finished. The test lifts the two in that order and asks after each.
    now = 100.4;
    EXPECT_FALSE(gate.keyboardArrived(inputs)) << "the pick is still carried out";
    inputs.pickerActing = false;
    EXPECT_FALSE(gate.keyboardArrived(inputs)) << "its Command has not ended";
    play({{100.5, finish(1), std::nullopt, idle, ""}});
    now = 100.5;
    EXPECT_TRUE(gate.keyboardArrived(inputs));
    // Handed in again, the held keys are decided where the pick left the keyboard.
    play({
        {100.5, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 101.5, 1}}, "OF"},
        {100.5, down(code::c, "c", Modifiers::command), pass, idle, ""},
    });
}

// ⌘C at 100.1 empties the queue and drops the g prefix, and from then on keys pass until
// finish(1). The archive that follows gets id 3, because id 2 went to the dropped flag Command and
// ids are not given out again.
TEST_F(KeyGateTest, ShortcutWhileACommandRunsPassesEverythingUntilItFinishes) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
        {100,
         down(code::g, "g"),
         swallow,
         {.pending = true, .queued = 1, .held = true, .prefix = PendingPrefix{"g", 101, 1}},
         "OF"},
        {100.1, down(code::c, "c", Modifiers::command), pass, running, ""},
        {100.2, down(code::e, "e"), pass, running, ""},
        {100.3, down(code::g, "g"), pass, running, ""},
        {100.4, finish(1), std::nullopt, idle, ""},
        {100.5, down(code::e, "e"), run(3, Command::archive, "e"), runningHeld, "OF"},
    });
}

// After finish(1) nothing runs but one Command waits. The shortcut drops it, so the following
// next() finds an empty queue, and j runs at once instead of passing.
TEST_F(KeyGateTest, ShortcutWithNothingRunningPassesOnlyItself) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
        {100, finish(1), std::nullopt, {.pending = true, .queued = 1}, ""},
        // Between a finish and the next start: the queue goes, but no Command is left to end a
        // pass-everything wait, so none begins.
        {100, down(code::c, "c", Modifiers::command), pass, idle, ""},
        {100, Next{}, std::nullopt, idle, ""},
        {100, down(code::j, "j"), run(3, Command::next, "j"), runningHeld, "OF"},
    });
}

// A repeat of j that comes while its own first move runs is dropped and not queued, so moves do
// not pile up behind a held key; once idle, the repeat gets a fresh ticket. e was consumed but is
// no move, so its repeat is swallowed, whereas s was never consumed and its repeat goes to Mail. A
// repeated g does not push the deadline out: it stays 102 after the repeat at 101.1.
TEST_F(KeyGateTest, AutoRepeatRepeatsOnlyMovesAndOnlyWhileIdle) {
    play({
        {100, down(code::j, "j"), run(1, Command::next, "j"), runningHeld, "OF"},
        {100.1, repeat(code::j, "j"), swallow, runningHeld, ""},
        {100.2, finish(1), std::nullopt, idle, ""},
        {100.3, repeat(code::j, "j"), run(2, Command::next, "j"), runningHeld, "OF"},
        {100.4, finish(2), std::nullopt, idle, ""},
        {100.5, down(code::e, "e"), run(3, Command::archive, "e"), runningHeld, "OF"},
        {100.6, finish(3), std::nullopt, idle, ""},
        {100.7, repeat(code::e, "e"), swallow, heldIdle, ""},
        {100.8, repeat(code::s, "s"), pass, idle, ""},
    });
    // A held prefix or swallowed key repeats as nothing.
    play({
        {101, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 102, 1}}, "OF"},
        {101.1, repeat(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 102, 1}}, ""},
    });
}

// The reply finished at 100 leaves Mail 5 s to show its window, so j at 101 passes after one look
// at the window, and j at 105, when the cap is used up, runs without that look. Search allows 1 s,
// so 106.5 is still inside its wait.
TEST_F(KeyGateTest, FocusMovingCommandsLetMailSettle) {
    play({
        {100, down(code::r, "r"), run(1, Command::reply, "r"), runningHeld, "OF"},
        {100, finish(1), std::nullopt, idle, ""},
        {101, down(code::j, "j"), pass, idle, "W"},
        // An unbound letter passes without asking about the window.
        {102, down(code::q, "q"), pass, idle, ""},
        {105, down(code::j, "j"), run(2, Command::next, "j"), runningHeld, "OF"},
        {105, finish(2), std::nullopt, idle, ""},
        {106, down(code::slash, "/"), run(3, Command::search, "/"), runningHeld, "OF"},
        {106, finish(3), std::nullopt, idle, ""},
        {106.5, down(code::j, "j"), pass, idle, "W"},
    });
    // A changed window ends the wait early: at 106.6, before the cap at 107, j asks about the
    // window once and then runs in the normal way.
    windowChanged = true;
    play({{106.6, down(code::j, "j"), run(4, Command::next, "j"), runningHeld, "WOF"}});
}

// With one message shown, n is routed to the next message in the list, which takes one M call. The
// repeat runs the Command already chosen without asking again, so its log lacks the M. A new press
// with two messages shown asks afresh and moves within the conversation.
TEST_F(KeyGateTest, ConversationMovesFallBackToTheListAndRepeatAsRouted) {
    messagesShown = 1;
    play({
        {100, down(code::n, "n"), run(1, Command::next, "n"), runningHeld, "OFM"},
        {100, finish(1), std::nullopt, idle, ""},
        {100.1, repeat(code::n, "n"), run(2, Command::next, "n"), runningHeld, "OF"},
        {100.1, finish(2), std::nullopt, idle, ""},
    });
    messagesShown = 2;
    play({
        {100.2, down(code::n, "n"), run(3, Command::nextInConversation, "n"), runningHeld, "OFM"},
        {100.3, finish(3), std::nullopt, idle, ""},
    });
    // A Command the context does not allow is not routed; the engine reports it.
    focus = messageWindowFocus();
    play({{100.4, down(code::n, "n"), run(4, Command::nextInConversation, "n", CommandContext::messageWindow),
           runningHeld, "OF"}});
}

// A letter with no binding is swallowed so that it does not reach Mail from the list, but space
// and Return pass unasked. With BaseKeymap::none even q passes unasked, though "?" still runs the
// help Command.
TEST_F(KeyGateTest, UnboundTextKeysAreSwallowedInACommandContext) {
    play({
        {100, down(code::q, "q"), swallow, heldIdle, "OF"},
        {100, down(code::space, " "), pass, idle, ""},
        {100, down(code::returnKey, returnCharacter), pass, idle, ""},
    });
    focus = textFieldFocus();
    play({{100, down(code::q, "q"), pass, idle, "OF"}});
    inputs.keymap = sharedKeymap(BaseKeymap::none);
    focus = listFocus();
    play({
        {100, down(code::q, "q"), pass, idle, ""},
        {100, down(code::slash, "?", Modifiers::shift), run(1, Command::showHelp, "?"), runningHeld, "OF"},
    });
}

// Both keys run the same Command, quickFile, and only the shortcut in the ticket tells them apart.
// A plain 1 belongs to receipts and the 1 after g to travel, so the waiting prefix decides which
// one the press finds.
TEST_F(KeyGateTest, FilingShortcutKeysCarryTheirShortcut) {
    const QuickFile receipts = filing("receipts", KeyBinding::key("1"));
    const QuickFile travel = filing("travel", KeyBinding::sequence("g", "1"));
    inputs.keymap = sharedKeymap(BaseKeymap::gmail, {receipts, travel});
    play({
        {100, down(code::one, "1"),
         GateVerdict::execute(Command::quickFile, CommandContext::messageList,
                              ticket(1, Command::quickFile, "1", std::nullopt, 0, receipts)),
         runningHeld, "OF"},
        {100, finish(1), std::nullopt, idle, ""},
        {101, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 102, 1}}, "OF"},
        {101.5, down(code::one, "1"),
         GateVerdict::execute(Command::quickFile, CommandContext::messageList,
                              ticket(2, Command::quickFile, "g 1", std::nullopt, 0, travel)),
         runningHeld, "OF"},
    });
}

// ⌘⇧Return asks for the reply window first. If the facts it gets are tied, it runs Send & Archive;
// if they are not, it sends without asking more, "OA". Only when there are none does it ask for
// the compose window too, "OAC".
TEST_F(KeyGateTest, SendChordsAskOnlyForTheComposeWindow) {
    const Modifiers commandShift{Modifiers::command, Modifiers::shift};
    const auto sends = [](std::uint64_t id, Command sent, std::string keys) {
        return GateVerdict::execute(sent, CommandContext::composeWindow, ticket(id, sent, std::move(keys)));
    };
    composeFacts = tiedComposeWindow();
    play({
        {100, down(code::returnKey, returnCharacter, Modifiers::command), sends(1, Command::send, "⌘Return"),
         runningHeld, "OC"},
        {100, finish(1, false), std::nullopt, idle, ""},
    });
    sendAndArchiveFacts = tiedComposeWindow(true);
    play({
        {100, down(code::returnKey, returnCharacter, commandShift),
         sends(2, Command::sendAndArchive, "⌘⇧Return"), runningHeld, "OA"},
        {100, finish(2, false), std::nullopt, idle, ""},
    });
    // Not a reply: the chord still sends.
    sendAndArchiveFacts = tiedComposeWindow(false);
    play({
        {100, down(code::returnKey, returnCharacter, commandShift), sends(3, Command::send, "⌘⇧Return"),
         runningHeld, "OA"},
        {100, finish(3, false), std::nullopt, idle, ""},
    });
    sendAndArchiveFacts = std::nullopt;
    // Only this Send is reported as successful. The failed ones before it started no settle wait,
    // so the next chord at the same clock was decided at once; after this one, the chord at 101
    // asks only about the window and passes.
    play({
        {100, down(code::returnKey, returnCharacter, commandShift), sends(4, Command::send, "⌘⇧Return"),
         runningHeld, "OAC"},
        {100, finish(4, true), std::nullopt, idle, ""},
    });
    // Send closed its window: a chord while Mail settles passes.
    play({{101, down(code::returnKey, returnCharacter, Modifiers::command), pass, idle, "W"}});
    composeFacts = std::nullopt;
    play({{106, down(code::returnKey, returnCharacter, Modifiers::command), pass, idle, "OC"}});
}

TEST_F(KeyGateTest, ChordsTypedWhileTheirWindowOpensWaitForItWithTheKeysAfterThem) {
    const Modifiers commandShift{Modifiers::command, Modifiers::shift};
    const GateVerdict heldForKeyboard = GateVerdict::holdForKeyboard();
    // Asks the gate at a given time whether the held keys may go, and checks which questions that
    // took. The gate does not hand the keys back itself: after a true answer the caller gives them
    // to keyDown again in the order typed.
    const auto arrives = [this](double clock, bool expected, std::string_view asked) {
        now = clock;
        calls.clear();
        EXPECT_EQ(gate.keyboardArrived(inputs), expected) << "at " << clock;
        EXPECT_EQ(calls, asked) << "at " << clock;
    };
    play({
        {100, down(code::r, "r"), run(1, Command::reply, "r"), runningHeld, "OF"},
        // Letters before the chord reach Mail, which hands them to the reply.
        {100.1, down(code::q, "q"), pass, running, ""},
        {100.1, down(code::returnKey, returnCharacter, commandShift), heldForKeyboard, runningHeld, ""},
        {100.2, down(code::j, "j"), heldForKeyboard, runningHeld, ""},
        {100.2, up(code::j), swallow, running, ""},
    });
    // While the reply runs, the answer is no without a question to Mail. After it ends the gate
    // asks about the window, and once that has changed it also wants a window the chord applies
    // to, so the log grows from "" to "W" to "WA".
    arrives(100.3, false, "");
    play({{100.4, finish(1), std::nullopt, idle, ""}});
    arrives(100.5, false, "W");
    windowChanged = true;
    // The reply shows, but not yet what it answers: the chord would only send it.
    sendAndArchiveFacts = tiedComposeWindow(false);
    arrives(100.6, false, "WA");
    sendAndArchiveFacts = tiedComposeWindow(true);
    // The window change has been seen and is not asked about again, so only A is called before the
    // keys go.
    arrives(100.7, true, "A");
    play({
        {100.7, down(code::returnKey, returnCharacter, commandShift),
         GateVerdict::execute(Command::sendAndArchive, CommandContext::composeWindow,
                              ticket(2, Command::sendAndArchive, "⌘⇧Return")),
         runningHeld, "OA"},
        {100.7, down(code::j, "j"), wait(3, Command::next, "j"), queuedHeld(1), "OF"},
        {100.8, finish(2), std::nullopt, {.pending = true, .queued = 1}, ""},
        {100.8, Next{}, std::nullopt, running, ""},
        {100.9, finish(3), std::nullopt, idle, ""},
    });

    // A window that never gets ready lets the keys go after the settle cap.
    windowChanged = false;
    // Compose ends at 110.1 and the window never changes, so at 114 the answer is still no, and at
    // 115.1, five seconds after the end, it is yes without a question. The chord then finds no
    // compose window and goes to Mail.
    play({
        {110, down(code::c, "c"), run(4, Command::compose, "c"), runningHeld, "OF"},
        {110.1, finish(4), std::nullopt, idle, ""},
        {110.2, down(code::returnKey, returnCharacter, Modifiers::command), heldForKeyboard, heldIdle, ""},
    });
    arrives(114, false, "W");
    arrives(115.1, true, "");
    play({{115.1, down(code::returnKey, returnCharacter, Modifiers::command), pass, idle, "OC"}});

    // A slow machine: the reply and the Command queued before it take longer than the settle cap,
    // and the chord waits for them all the same. Each Command that starts or ends restarts the
    // wait, and the last one's end leaves it the settle cap for Mail.
    play({
        {120, down(code::e, "e"), run(5, Command::archive, "e"), runningHeld, "OF"},
        {120.1, down(code::r, "r"), wait(6, Command::reply, "r"), queuedHeld(1), "OF"},
        {120.2, down(code::semicolon, ";", Modifiers::command), heldForKeyboard, queuedHeld(1), ""},
    });
    // At 130 the chord has waited 9.8 s, almost twice the settle cap of a reply, yet the answer is
    // no, because the archive still runs with the reply queued behind it.
    arrives(130, false, "");
    play({
        {130, finish(5), std::nullopt, {.pending = true, .queued = 1}, ""},
        {130, Next{}, std::nullopt, running, ""},
    });
    arrives(145, false, "");
    play({{145, finish(6), std::nullopt, idle, ""}});
    // The reply ends at 145, so its five seconds run to 150: no at 149.9, yes at 150.1. The
    // snippet chord is decided only then, with the window facts of that moment.
    arrives(149.9, false, "W");
    arrives(150.1, true, "");
    snippetFacts = tiedComposeWindow();
    play({{150.1, down(code::semicolon, ";", Modifiers::command), GateVerdict::openSnippetPicker(), heldIdle,
           "OP"}});

    // Only a Command that shows no sign of ending lets the keys go without it.
    play({
        {160, down(code::c, "c"), run(7, Command::compose, "c"), runningHeld, "OF"},
        {160.1, down(code::returnKey, returnCharacter, Modifiers::command), heldForKeyboard, runningHeld, ""},
    });
    // The cap counts from 160.1, when the chord was typed. Nothing starts or ends here to restart
    // it, so the keys go 0.1 s past the cap while compose still counts as running.
    arrives(160.1 + KeyGate::stalledCommandCap - 0.1, false, "");
    arrives(160.1 + KeyGate::stalledCommandCap + 0.1, true, "");
    // Decided again, the chord is not held once more behind the Command it went on without.
    play({{160.1 + KeyGate::stalledCommandCap + 0.1,
           down(code::returnKey, returnCharacter, Modifiers::command), pass, running, ""}});
    // Escape held behind such a Command is Mail's: it and the keys before it go on within the cap
    // Mail may take to move the keyboard.
    play({
        {200, finish(7), std::nullopt, idle, ""},
        {210, down(code::c, "c"), run(8, Command::compose, "c"), runningHeld, "OF"},
        {210.1, down(code::returnKey, returnCharacter, Modifiers::command), heldForKeyboard, runningHeld, ""},
        {210.2, down(code::escape, escapeCharacter), heldForKeyboard, runningHeld, ""},
    });
    // Escape changes the limit: with it among the held keys, the wait is the shorter settle cap,
    // counted from the Escape at 210.2, and not stalledCommandCap. The chord typed before it is
    // released along with it, so the order of typing is kept.
    arrives(210.2 + KeyGate::settleCap(Command::compose) - 0.1, false, "");
    arrives(210.2 + KeyGate::settleCap(Command::compose) + 0.1, true, "");
    play({
        {215.3, down(code::returnKey, returnCharacter, Modifiers::command), pass, running, ""},
        {215.3, down(code::escape, escapeCharacter), pass, running, ""},
    });
    // Once the Command ends, a chord typed for its window waits for it again.
    play({
        {216, finish(8), std::nullopt, idle, ""},
        {216.1, down(code::returnKey, returnCharacter, Modifiers::command), heldForKeyboard, heldIdle, ""},
    });
}

TEST_F(KeyGateTest, KeysTypedWhileSendClosesItsWindowWaitForTheWindowThatGetsTheKeyboard) {
    // In the first round j is held while Send runs and k after it has ended; k asks nothing,
    // because a key is already held ahead of it. In the second round nothing is held when j comes,
    // so it asks about the window first. There the window stays the same, and the wait ends with
    // the cap, five seconds after the finish at 110.1.
    const GateVerdict heldForKeyboard = GateVerdict::holdForKeyboard();
    const auto arrives = [this](double clock, bool expected, std::string_view asked) {
        now = clock;
        calls.clear();
        EXPECT_EQ(gate.keyboardArrived(inputs), expected) << "at " << clock;
        EXPECT_EQ(calls, asked) << "at " << clock;
    };
    composeFacts = tiedComposeWindow();
    const GateVerdict sends = GateVerdict::execute(Command::send, CommandContext::composeWindow,
                                                   ticket(1, Command::send, "⌘Return"));
    play({
        {100, down(code::returnKey, returnCharacter, Modifiers::command), sends, runningHeld, "OC"},
        {100.05, down(code::j, "j"), heldForKeyboard, runningHeld, ""},
        {100.1, finish(1), std::nullopt, idle, ""},
        {100.1, down(code::k, "k"), heldForKeyboard, heldIdle, ""},
    });
    arrives(100.2, false, "W");
    windowChanged = true;
    arrives(100.25, true, "W");
    windowChanged = false;
    play({
        {100.25, down(code::j, "j"), run(2, Command::next, "j"), runningHeld, "OF"},
        {100.3, finish(2), std::nullopt, idle, ""},
    });
    // Typed once the Send is done but before its window has gone, a key waits all the same; a
    // shortcut is Mail's.
    composeFacts = tiedComposeWindow();
    play({
        {110, down(code::returnKey, returnCharacter, Modifiers::command),
         GateVerdict::execute(Command::send, CommandContext::composeWindow,
                              ticket(3, Command::send, "⌘Return")),
         runningHeld, "OC"},
        {110.1, finish(3), std::nullopt, idle, ""},
        {110.1, down(code::c, "c", Modifiers::command), pass, idle, ""},
        {110.15, down(code::j, "j"), heldForKeyboard, heldIdle, "W"},
    });
    arrives(110.2, false, "W");
    arrives(115.2, true, "");
}

TEST_F(KeyGateTest, AWindowThatShowsAndClosesAtOnceEndsTheWaitForItAtOnce) {
    const GateVerdict heldForKeyboard = GateVerdict::holdForKeyboard();
    // Closed before a key came, the compose window leaves Mail's focused window as it was; only
    // the engine, which heard it change, can tell the gate.
    play({
        {100, down(code::c, "c"), run(1, Command::compose, "c"), runningHeld, "OF"},
        {100.1, finish(1), std::nullopt, idle, ""},
        {100.2, down(code::j, "j"), pass, idle, "W"},
    });
    // After this note, j at 100.25 runs without a W in the log, well before the cap at 105.1: the
    // wait is over, and the window is no longer asked about.
    gate.noteFocusedWindowChanged(tickets.at(1));
    play({
        {100.25, down(code::j, "j"), run(2, Command::next, "j"), runningHeld, "OF"},
        {100.3, finish(2), std::nullopt, idle, ""},
    });
    // Shown and closed while the Command still runs: no settle wait follows it, and the chord held
    // for the window goes on as the Command ends, with the keys after it.
    play({
        {110, down(code::c, "c"), run(3, Command::compose, "c"), runningHeld, "OF"},
        {110.1, down(code::returnKey, returnCharacter, Modifiers::command), heldForKeyboard, runningHeld, ""},
        {110.1, down(code::j, "j"), heldForKeyboard, runningHeld, ""},
    });
    gate.noteFocusedWindowChanged(tickets.at(3));
    play({{110.2, finish(3), std::nullopt, idle, ""}});
    calls.clear();
    EXPECT_TRUE(gate.keyboardArrived(inputs));
    EXPECT_EQ(calls, "");
    play({
        {110.2, down(code::returnKey, returnCharacter, Modifiers::command), pass, idle, "OC"},
        {110.2, down(code::j, "j"), run(4, Command::next, "j"), runningHeld, "OF"},
        {110.3, finish(4), std::nullopt, idle, ""},
    });
    // Told of another Command's window, the gate keeps the settle wait of the one that runs.
    play({{120, down(code::r, "r"), run(5, Command::reply, "r"), runningHeld, "OF"}});
    gate.noteFocusedWindowChanged(tickets.at(4));
    play({
        {120.1, finish(5), std::nullopt, idle, ""},
        {120.2, down(code::j, "j"), pass, idle, "W"},
    });
}

TEST_F(KeyGateTest, KeysTypedAfterEscapeLeavesTheSearchFieldWaitForTheList) {
    // The j held after Escape waits while the search field keeps the keyboard, and runs once the
    // list has it.
    const auto listTakesTheKeyboard = [this](double at, std::uint64_t ticket) {
        // The clock stands still between the two calls, so it is the new focus and not the passing
        // of time that releases j. The second argument is the id that j's ticket should then get.
        now = at;
        EXPECT_FALSE(gate.keyboardArrived(inputs)) << "the search field still has the keyboard";
        focus = listFocus();
        EXPECT_TRUE(gate.keyboardArrived(inputs));
        play({{at, down(code::j, "j"), run(ticket, Command::next, "j"), runningHeld, "OF"}});
    };
    play({
        {100, down(code::slash, "/"), run(1, Command::search, "/"), runningHeld, "OF"},
        {100.1, finish(1), std::nullopt, idle, ""},
    });
    // Escape itself passes to Mail and is not held; it only makes the gate hold the keys that
    // follow. At 100.2 the search that ended at 100.1 is still within its 1 s wait.
    focus = textFieldFocus();
    play({
        {100.2, down(code::escape, escapeCharacter), pass, idle, ""},
        {100.2, down(code::j, "j"), GateVerdict::holdForKeyboard(), heldIdle, ""},
    });
    // Mail is done moving the keyboard: j runs in the list, though the window never changed.
    listTakesTheKeyboard(100.3, 2);
    // An Escape long after the search holds nothing.
    play({
        {100.4, finish(2), std::nullopt, idle, ""},
        {102, down(code::escape, escapeCharacter), pass, idle, ""},
        {102, down(code::j, "j"), run(3, Command::next, "j"), runningHeld, "OF"},
        {102.1, finish(3), std::nullopt, idle, ""},
    });
    // Escape typed while the search still runs on a slow machine: the keys after it wait for the
    // search however long it takes, and then for the list.
    play({
        {110, down(code::slash, "/"), run(4, Command::search, "/"), runningHeld, "OF"},
        {110.1, down(code::escape, escapeCharacter), pass, running, ""},
        {110.1, down(code::j, "j"), GateVerdict::holdForKeyboard(), runningHeld, ""},
    });
    // The fixture's focus is the list at this point, so the answer is no only because the search
    // has not finished.
    now = 115;
    EXPECT_FALSE(gate.keyboardArrived(inputs)) << "the search still runs";
    play({{115, finish(4), std::nullopt, idle, ""}});
    focus = textFieldFocus();
    listTakesTheKeyboard(115.5, 5);
    // A query typed for longer than Mail takes to settle after the search: the Escape that leaves
    // the field holds the keys after it all the same.
    play({
        {115.6, finish(5), std::nullopt, idle, ""},
        {120, down(code::slash, "/"), run(6, Command::search, "/"), runningHeld, "OF"},
        {120.1, finish(6), std::nullopt, idle, ""},
    });
    // The Escape and the j after it ask Mail nothing, so the hold does not come from reading the
    // focus. What the gate can know differs from the Escape at 102 in this: there a move had run
    // since the search, and here no Command has.
    focus = textFieldFocus();
    play({
        {125, down(code::escape, escapeCharacter), pass, idle, ""},
        {125, down(code::j, "j"), GateVerdict::holdForKeyboard(), heldIdle, ""},
    });
    listTakesTheKeyboard(125.05, 7);
}

// The override stores the chord with a lower-case k, and it matches the typed "K" because Shift is
// named in its modifiers. From then on ⌘K is no longer the palette's and passes like another
// shortcut.
TEST_F(KeyGateTest, ChordsFollowTheKeymapOfEachKey) {
    play({{100, down(code::k, "k", Modifiers::command), GateVerdict::openPalette(CommandContext::messageList),
           heldIdle, "OOF"}});
    // Stored overrides may hold a chord without ⌘; it is still never queued.
    KeyOverrides overrides;
    overrides.chords.emplace(ChordAction::commandPalette, KeyChord(Modifiers::shift, "k"));
    inputs.keymap = std::make_shared<const EffectiveKeymap>(BaseKeymap::gmail, overrides, ReplyKey::reply,
                                                            SendKey::send, std::vector<QuickFile>{});
    play({
        {100, down(code::k, "k", Modifiers::command), pass, idle, ""},
        {100, down(code::k, "K", Modifiers::shift), GateVerdict::openPalette(CommandContext::messageList),
         heldIdle, "OOF"},
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::k, "K", Modifiers::shift), pass, running, ""},
    });
}

// n after g is routed like a plain n: in the list, where messagesShown has no answer, the sequence
// runs next, though the ticket still shows the typed keys "g n". In a message window the Command
// stays as bound and M is not asked.
TEST_F(KeyGateTest, SequencesAreRoutedOnlyWhereTheContextAllowsThem) {
    KeyOverrides overrides;
    overrides.bindings[Command::nextInConversation] = {KeyBinding::key("n"), KeyBinding::sequence("g", "n")};
    inputs.keymap = std::make_shared<const EffectiveKeymap>(BaseKeymap::gmail, overrides, ReplyKey::reply,
                                                            SendKey::send, std::vector<QuickFile>{});
    play({
        {100, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 101, 1}}, "OF"},
        {100, down(code::n, "n"), run(1, Command::next, "g n"), runningHeld, "OFM"},
        {100, finish(1), std::nullopt, idle, ""},
    });
    focus = messageWindowFocus();
    play({
        {100, down(code::g, "g"), swallow, {.held = true, .prefix = PendingPrefix{"g", 101, 1}}, "OF"},
        {100, down(code::n, "n"), run(2, Command::nextInConversation, "g n", CommandContext::messageWindow),
         runningHeld, "OF"},
    });
}

// ⌘; needs ownership and the window facts P, and then opens the picker or passes. ⌘U asks for
// ownership twice and for the focus, and it runs in the list but passes in a message window.
TEST_F(KeyGateTest, SnippetAndUnsubscribeChords) {
    snippetFacts = tiedComposeWindow();
    play({{100, down(code::semicolon, ";", Modifiers::command), GateVerdict::openSnippetPicker(), heldIdle,
           "OP"}});
    snippetFacts = std::nullopt;
    play({
        {100, down(code::semicolon, ";", Modifiers::command), pass, idle, "OP"},
        {100, down(code::u, "u", Modifiers::command), run(1, Command::unsubscribeAndBlock, "⌘U"), runningHeld,
         "OOF"},
        {100, down(code::semicolon, ";", Modifiers::command), pass, running, ""},
        {100, finish(1), std::nullopt, idle, ""},
    });
    focus = messageWindowFocus();
    play({{100, down(code::u, "u", Modifiers::command), pass, idle, "OOF"}});
    ownsFocus = false;
    play({{100, down(code::u, "u", Modifiers::command), pass, idle, "O"}});
}

// German types ; only with Shift, so ⌘⇧, is the snippet picker's ⌘; there; read exactly, it is not.
TEST_F(KeyGateTest, AChordWhoseKeyTheLayoutTypesWithShiftIsPressedWithShift) {
    snippetFacts = tiedComposeWindow();
    const Modifiers commandShift{Modifiers::command, Modifiers::shift};
    play({{100, down(code::comma, ";", commandShift), pass, idle, ""}});
    const LayoutFallback german(fixtures::germanScan(), inputs.keymap->characters());
    inputs.layout = &german;
    play({{100, down(code::comma, ";", commandShift), GateVerdict::openSnippetPicker(), heldIdle, "OP"}});
}

TEST_F(KeyGateTest, ReturnAndEscapeFollowTheContextInSuperhuman) {
    inputs.keymap = sharedKeymap(BaseKeymap::superhuman);
    // Escape asks how many messages are selected and acts only on a count above one: 1 and an
    // unknown count pass, 3 deselects.
    selectedCount = 1;
    play({
        {100, down(code::returnKey, returnCharacter), run(1, Command::openMessage, "Return"), runningHeld,
         "OF"},
        {100, finish(1), std::nullopt, idle, ""},
        // Escape deselects only a multiple selection.
        {100, down(code::escape, escapeCharacter), pass, idle, "OFN"},
        {100, down(code::returnKey, returnCharacter, Modifiers::shift), pass, idle, ""},
    });
    selectedCount = std::nullopt;
    play({{100, down(code::escape, escapeCharacter), pass, idle, "OFN"}});
    selectedCount = 3;
    play({
        {100, down(code::escape, escapeCharacter), run(2, Command::deselectAll, "Escape"), runningHeld,
         "OFN"},
        {100, finish(2), std::nullopt, idle, ""},
    });
    // The same two keys run other Commands in the reading pane, and the selection count is not
    // asked there. The reply is reported as failed so that no settle wait stands between it and
    // the Escape at the same clock.
    focus = paneFocus();
    play({
        {100, down(code::returnKey, returnCharacter),
         run(3, Command::replyAll, "Return", CommandContext::readingPane), runningHeld, "OF"},
        {100, finish(3, false), std::nullopt, idle, ""},
        {100, down(code::escape, escapeCharacter),
         run(4, Command::returnToList, "Escape", CommandContext::readingPane), runningHeld, "OF"},
    });
}

// With no focus snapshot there is no context to run in, so j passes after "OF". When Mail does not
// own the keyboard, the focus is not even asked for and the log ends at "O".
TEST_F(KeyGateTest, CommandsRunInAnyContextThatClassifies) {
    focus = messageWindowFocus();
    play({{100, down(code::j, "j"), run(1, Command::next, "j", CommandContext::messageWindow), runningHeld,
           "OF"}});
    EXPECT_TRUE(gate.finish(tickets.at(1), true));
    focus = std::nullopt;
    play({{101, down(code::j, "j"), pass, idle, "OF"}});
    ownsFocus = false;
    play({{102, down(code::j, "j"), pass, idle, "O"}});
}

// Select Mode.

const GateState selecting{.selectMode = true};
const GateState selectingHeld{.pending = true, .held = true, .selectMode = true};

// In Select Mode the arrows become Commands that carry a ring step, +1 or -1, and the session
// number of the start. A held arrow is dropped while the last step runs and runs again after it.
// The new ring position comes from the engine's update, not from the gate counting steps.
TEST_F(KeyGateTest, SelectModeSessionMovesTheRingAndOpens) {
    int changes = 0;
    gate.setOnSelectModeChange([&changes] { ++changes; });
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100, finish(1, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
        {100, down(code::down, downArrow), runStep(2, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         selectingHeld, "OF"},
        {100.1, repeat(code::down, downArrow), swallow, selectingHeld, ""},
        {100.2, finish(2, SelectModeUpdate::on(listSession(4))), std::nullopt, selecting, ""},
        {100.3, repeat(code::down, downArrow), runStep(3, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         selectingHeld, "OF"},
        {100.4, finish(3, SelectModeUpdate::on(listSession(5))), std::nullopt, selecting, ""},
        {100.5, down(code::up, upArrow), runStep(4, Command::previous, "↑", SelectModeStep::moveRing(-1), 1),
         selectingHeld, "OF"},
        {100.6, finish(4, SelectModeUpdate::on(listSession(4))), std::nullopt, selecting, ""},
        // Shift-Down is not a Select Mode key, and types nothing.
        {100.7, down(code::down, downArrow, Modifiers::shift), pass, selecting, ""},
        {100.8, down(code::returnKey, returnCharacter),
         runStep(5, Command::openMessage, "Return", SelectModeStep::open(), 1), selectingHeld, "OF"},
        {100.9, finish(5, SelectModeUpdate::off()), std::nullopt, idle, ""},
    });
    EXPECT_EQ(gate.selectMode(), std::nullopt);
    // Started, then four new states, then ended.
    EXPECT_EQ(changes, 6);
}

TEST_F(KeyGateTest, SelectModeReportsTheStateOfEachStepsSession) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100,
         down(code::down, downArrow),
         waitStep(2, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         {.pending = true, .queued = 1, .held = true, .selectMode = true},
         "OF"},
    });
    const CommandTicket& start = tickets.at(1);
    const CommandTicket& move = tickets.at(2);
    // The start is accepted, so the mode is on and the queued move is current, but there is no
    // state until the engine reports one; that is why both state calls are empty here.
    EXPECT_EQ(gate.selectMode(), std::nullopt);
    EXPECT_TRUE(gate.isCurrent(move));
    EXPECT_EQ(gate.selectModeState(move), std::nullopt);

    EXPECT_TRUE(gate.finish(start, true, SelectModeUpdate::on(listSession(3))));
    // The queued step starts from the state its predecessor left.
    EXPECT_EQ(gate.selectModeState(move), listSession(3));
    EXPECT_EQ(gate.selectMode(), listSession(3));
    // A ticket without a session, here session 0, gets no state even while Select Mode is on.
    EXPECT_EQ(gate.selectModeState(ticket(9, Command::archive, "e")), std::nullopt);
}

// The sessions are numbered 1, 3 and 5 because ending one uses up a number as well, so tickets of
// an ended session cannot match the current number. Closing only the keys, as Escape does with a
// step still queued, uses up none: the next start then gets 2.
TEST_F(KeyGateTest, LeavingTheListEndsSelectMode) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100, finish(1, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
    });
    focus = paneFocus();
    // An arrow in the reading pane ends Select Mode and goes on as an ordinary key.
    play({{100, down(code::down, downArrow), pass, idle, "OF"}});

    focus = listFocus();
    play({
        {101, down(code::x, "x"), runStep(2, Command::toggleSelect, "x", SelectModeStep::start(), 3),
         selectingHeld, "OF"},
        {101, finish(2, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
    });
    focus = textFieldFocus();
    // A Command key meeting no Command context ends Select Mode too.
    play({{101, down(code::j, "j"), pass, idle, "OF"}});
    focus = listFocus();
    play({
        {102, down(code::x, "x"), runStep(3, Command::toggleSelect, "x", SelectModeStep::start(), 5),
         selectingHeld, "OF"},
        {102, finish(3, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
    });
    focus = paneFocus();
    // A Command key accepted in the reading pane ends it and runs as usual.
    play({{102, down(code::j, "j"), run(4, Command::next, "j", CommandContext::readingPane), runningHeld,
           "OF"}});
}

TEST_F(KeyGateTest, HeldArrowStopsWhenFocusLeavesTheList) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100, finish(1, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
        {100, down(code::down, downArrow), runStep(2, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         selectingHeld, "OF"},
        {100.1, finish(2, SelectModeUpdate::on(listSession(4))), std::nullopt, selecting, ""},
    });
    focus = paneFocus();
    // The repeat ends Select Mode, and without it the arrow is no ring move: it runs nothing, and its
    // key-up stays paired with the consumed key-down.
    play({
        {100.2, repeat(code::down, downArrow), swallow, heldIdle, "OF"},
        {100.3, up(code::down), swallow, idle, ""},
    });
}

TEST_F(KeyGateTest, HeldArrowMovesTheRingOnlyWhileTheGateIsReady) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100, finish(1, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
        {100, down(code::down, downArrow), runStep(2, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         selectingHeld, "OF"},
        {100, finish(2, SelectModeUpdate::on(listSession(4))), std::nullopt, selecting, ""},
    });
    struct Case {
        const char* name;
        bool isEnabled;
        bool mailIsFrontmost;
        bool secureInputActive;
    };
    std::uint64_t id = 3;
    for (const Case& c : {Case{"disabled", false, true, false}, Case{"otherApplication", true, false, false},
                          Case{"secureInput", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // Not ready: the repeat is dropped without asking Mail anything, and stays held.
        inputs.isEnabled = c.isEnabled;
        inputs.mailIsFrontmost = c.mailIsFrontmost;
        inputs.secureInputActive = c.secureInputActive;
        play({{100, repeat(code::down, downArrow), swallow, {.held = true, .selectMode = true}, ""}});
        // Ready again: the same held arrow moves the ring on.
        inputs = makeInputs();
        play({
            {100, repeat(code::down, downArrow),
             runStep(id, Command::next, "↓", SelectModeStep::moveRing(1), 1), selectingHeld, "OF"},
            {100, finish(id, SelectModeUpdate::on(listSession(4))), std::nullopt, selecting, ""},
        });
        ++id;
    }
    play({{100, up(code::down), swallow, selecting, ""}});
}

TEST_F(KeyGateTest, EscapeClosesSelectModesKeys) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100, finish(1, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
    });
    play({{100, down(code::escape, escapeCharacter), pass, idle, "OF"}});

    // Where Escape is a special key it is swallowed, and does not also run its Command.
    gate.reset();
    // reset() has raised the epoch to 1 while ids and sessions count on, so the new start is
    // ticket 2 in session 3. The expected verdict is written out in full because ticket() assumes
    // epoch 0. When Escape closes Select Mode here, the selection count is not asked, so the log
    // has no N.
    inputs.keymap = sharedKeymap(BaseKeymap::superhuman);
    play({
        {100, down(code::x, "x"),
         GateVerdict::execute(Command::toggleSelect, CommandContext::messageList,
                              CommandTicket{2, Command::toggleSelect, 1, "x", SelectModeStep::start(), 3}),
         selectingHeld, "OF"},
        {100, finish(2, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""},
        {100, down(code::escape, escapeCharacter), swallow, heldIdle, "OF"},
    });
}

// Turning the mode on and finding a place in the queue are separate: with three waiting, x is
// swallowed and issues no ticket, yet selectMode becomes true.
TEST_F(KeyGateTest, StartAcceptedWhileThreeWaitTurnsSelectModeOnButIsDropped) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
        {100, down(code::z, "z"), wait(3, Command::undo, "z"), queuedHeld(2), "OF"},
        {100, down(code::m, "m"), wait(4, Command::toggleMute, "m"), queuedHeld(3), "OF"},
        {100,
         down(code::x, "x"),
         swallow,
         {.pending = true, .queued = 3, .held = true, .selectMode = true},
         "OF"},
    });
}

TEST_F(KeyGateTest, ClosingTheKeysKeepsQueuedStepsEndingRemovesThem) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100,
         down(code::down, downArrow),
         waitStep(2, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         {.pending = true, .queued = 1, .held = true, .selectMode = true},
         "OF"},
        // A Command that changes mail closes Select Mode's keys; the queued step stays.
        {100, down(code::e, "e"), wait(3, Command::archive, "e"), queuedHeld(2), "OF"},
        {100, down(code::slash, "?", Modifiers::shift), wait(4, Command::showHelp, "?"), queuedHeld(3), "OF"},
    });
    EXPECT_TRUE(gate.isCurrent(tickets.at(2)));
    // Ending goes further than closing the keys: the queued move is removed, so the queue falls
    // from 3 to 2, and after the start finishes, the archive is next. The finish of ticket 1 is
    // still accepted, because that Command runs on.
    gate.endSelectMode();
    EXPECT_FALSE(gate.isCurrent(tickets.at(2)));
    EXPECT_EQ(gate.queuedCount(), 2u);
    EXPECT_TRUE(gate.finish(tickets.at(1), true, SelectModeUpdate::on(listSession(3))));
    EXPECT_EQ(gate.next()->ticket, tickets.at(3));
    EXPECT_TRUE(gate.finish(tickets.at(3), true));
    EXPECT_EQ(gate.next()->ticket, tickets.at(4));
}

TEST_F(KeyGateTest, FinishedClosedSessionsAreForgotten) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
        {100,
         down(code::down, downArrow),
         waitStep(2, Command::next, "↓", SelectModeStep::moveRing(1), 1),
         {.pending = true, .queued = 1, .held = true, .selectMode = true},
         "OF"},
        {100, down(code::escape, escapeCharacter), pass, {.pending = true, .queued = 1}, "OF"},
        // The closed session still has a step queued, so it keeps its state.
        {100,
         finish(1, SelectModeUpdate::on(listSession(3))),
         std::nullopt,
         {.pending = true, .queued = 1},
         ""},
        {100, Next{}, std::nullopt, running, ""},
    });
    // The move finds the state its start reported, although Select Mode's keys are closed. It is
    // the last step of that session, so finishing it makes the gate forget the session together
    // with the update it brings: the ticket is no longer current and has no state.
    const CommandTicket& move = tickets.at(2);
    EXPECT_EQ(gate.selectModeState(move), listSession(3));
    EXPECT_TRUE(gate.finish(move, true, SelectModeUpdate::on(listSession(4))));
    EXPECT_FALSE(gate.isCurrent(move));
    EXPECT_EQ(gate.selectModeState(move), std::nullopt);
    // The next session has a number of its own.
    play({{101, down(code::x, "x"), runStep(3, Command::toggleSelect, "x", SelectModeStep::start(), 2),
           selectingHeld, "OF"}});
}

TEST_F(KeyGateTest, UpdatesOfForgottenSessionsAreIgnored) {
    play({
        {100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
         selectingHeld, "OF"},
    });
    // The ticket of the ended session still runs and has to be finished to free the gate, so
    // finish returns true. Its state, though, must not turn Select Mode on again, and the
    // observer, set only after the end, hears nothing.
    gate.endSelectMode();
    int changes = 0;
    gate.setOnSelectModeChange([&changes] { ++changes; });
    EXPECT_TRUE(gate.finish(tickets.at(1), true, SelectModeUpdate::on(listSession(3))));
    EXPECT_FALSE(gate.isInSelectMode());
    EXPECT_EQ(changes, 0);
}

TEST_F(KeyGateTest, TheSelectModeObserverFindsEachOperationComplete) {
    // Called inside the observer and again after the operation, this lambda must give the same
    // state both times. If the gate told the observer before it had updated the queue, the held
    // key or the mode, the two would differ. It hides the fixture's clock of the same name.
    const auto now = [&] { return state(gate.isConsumed(code::x)); };
    std::vector<GateState> seen;
    gate.setOnSelectModeChange([&] { seen.push_back(now()); });

    play({{100, down(code::x, "x"), runStep(1, Command::toggleSelect, "x", SelectModeStep::start(), 1),
           selectingHeld, "OF"}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), now());

    play({{100, finish(1, SelectModeUpdate::on(listSession(3))), std::nullopt, selecting, ""}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), now());

    gate.reset();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), now());
    EXPECT_EQ(seen.back(), idle);
}

// Tickets, the queue and resets.

TEST_F(KeyGateTest, FinishAcceptsOnlyTheRunningTicket) {
    play({{100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"}});
    const CommandTicket& current = tickets.at(1);
    CommandTicket otherEpoch = current;
    // A finish must match the whole ticket: a copy that differs only in its epoch, or only in its
    // keys, is refused and leaves the Command running.
    otherEpoch.epoch = 7;
    CommandTicket otherKeys = current;
    otherKeys.keys = "]";
    play({{100, down(code::c, "c", Modifiers::command), pass, running, ""}});
    EXPECT_FALSE(gate.finish(otherEpoch, true));
    EXPECT_FALSE(gate.finish(otherKeys, true));
    // A stale finish does not end the pass-until-idle of the shortcut.
    play({{100, down(code::e, "e"), pass, running, ""}});
    EXPECT_TRUE(gate.finish(current, true));
    EXPECT_FALSE(gate.finish(current, true));
}

TEST_F(KeyGateTest, NextWaitsForTheRunningCommand) {
    EXPECT_EQ(gate.next(), std::nullopt);
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100, down(code::s, "s"), wait(2, Command::toggleFlag, "s"), queuedHeld(1), "OF"},
    });
    EXPECT_EQ(gate.next(), std::nullopt);
    EXPECT_EQ(gate.queuedCount(), 1u);
}

TEST_F(KeyGateTest, BeginStartsAChoiceOnlyWhenNothingIsPending) {
    const auto begun = gate.begin(Command::moveTo, CommandContext::readingPane, "palette");
    ASSERT_TRUE(begun);
    EXPECT_EQ(*begun, ticket(1, Command::moveTo, "palette"));
    // The refused archive takes no id, which is why the x typed next gets ticket 2. The context
    // passed to begin is not part of the ticket.
    EXPECT_EQ(gate.begin(Command::archive, CommandContext::messageList, "palette"), std::nullopt);
    EXPECT_TRUE(gate.finish(*begun, true));

    // A choice that changes nothing keeps Select Mode's keys on; others close them.
    play({{100, down(code::x, "x"), runStep(2, Command::toggleSelect, "x", SelectModeStep::start(), 1),
           selectingHeld, "OF"}});
    EXPECT_TRUE(gate.finish(tickets.at(2), true, SelectModeUpdate::on(listSession(3))));
    const auto help = gate.begin(Command::showHelp, CommandContext::messageList, "palette");
    EXPECT_TRUE(gate.isInSelectMode());
    EXPECT_TRUE(gate.finish(*help, true));
    gate.begin(Command::archive, CommandContext::messageList, "palette");
    EXPECT_FALSE(gate.isInSelectMode());
}

TEST_F(KeyGateTest, ResetForgetsEverythingAndCancelsEarlierTickets) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100,
         down(code::g, "g"),
         swallow,
         {.pending = true, .held = true, .prefix = PendingPrefix{"g", 101, 1}},
         "OF"},
    });
    const CommandTicket& before = tickets.at(1);
    gate.reset();
    EXPECT_FALSE(gate.hasPendingCommand());
    EXPECT_FALSE(gate.isConsumed(code::e));
    EXPECT_FALSE(gate.isConsumed(code::g));
    EXPECT_EQ(gate.pendingPrefix(), std::nullopt);
    EXPECT_TRUE(gate.cancellation()->isCancelled(before));
    EXPECT_FALSE(gate.finish(before, true));

    const auto after = gate.begin(Command::archive, CommandContext::messageList, "e");
    ASSERT_TRUE(after);
    // The epoch rises from 0 to 1 with the reset while ids count on to 2, so an old ticket can
    // match a new one neither by epoch nor by id.
    EXPECT_EQ(after->epoch, 1u);
    EXPECT_EQ(after->id, 2u);
    EXPECT_FALSE(gate.cancellation()->isCancelled(*after));
}

TEST_F(KeyGateTest, ResetKeysForgetsOnlyKeysAndThePrefix) {
    play({
        {100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"},
        {100,
         down(code::g, "g"),
         swallow,
         {.pending = true, .held = true, .prefix = PendingPrefix{"g", 101, 1}},
         "OF"},
    });
    // Afterwards the key-up of e goes to Mail although its key-down was consumed, because the held
    // codes are gone. The Command itself runs on and is not cancelled, unlike after reset().
    gate.resetKeys();
    EXPECT_FALSE(gate.keyUp(code::e));
    EXPECT_EQ(gate.pendingPrefix(), std::nullopt);
    EXPECT_TRUE(gate.hasPendingCommand());
    EXPECT_FALSE(gate.cancellation()->isCancelled(tickets.at(1)));
}

TEST_F(KeyGateTest, KeyUpIsSwallowedOnceForAConsumedKeyDown) {
    EXPECT_FALSE(gate.keyUp(code::e));
    play({{100, down(code::e, "e"), run(1, Command::archive, "e"), runningHeld, "OF"}});
    EXPECT_TRUE(gate.keyUp(code::e));
    EXPECT_FALSE(gate.keyUp(code::e));
}

TEST_F(KeyGateTest, SettleWaitBelongsToItsTicket) {
    const auto search = *gate.begin(Command::search, CommandContext::messageList, "/");
    EXPECT_TRUE(gate.finish(search, true));
    EXPECT_TRUE(gate.isSettling(search));
    // At 101 the 1 s cap of the search is used up exactly, and the limit itself no longer counts
    // as settling. The reply then ends at 101, so 105.9 is just inside its 5 s.
    now = 101;
    EXPECT_FALSE(gate.isSettling(search));

    const auto reply = *gate.begin(Command::reply, CommandContext::messageList, "r");
    EXPECT_TRUE(gate.finish(reply, true));
    now = 105.9;
    EXPECT_TRUE(gate.isSettling(reply));
    // A failed Command keeps the wait; one without focus move does not start one.
    const auto failed = *gate.begin(Command::reply, CommandContext::messageList, "r");
    EXPECT_TRUE(gate.finish(failed, false));
    const auto archive = *gate.begin(Command::archive, CommandContext::messageList, "e");
    EXPECT_TRUE(gate.finish(archive, true));
    EXPECT_TRUE(gate.isSettling(reply));
    EXPECT_FALSE(gate.isSettling(archive));

    // The archive is not the ticket that started the wait, so its window change is ignored; only
    // the reply's own ends it.
    gate.noteFocusedWindowChanged(archive);
    EXPECT_TRUE(gate.isSettling(reply));
    gate.noteFocusedWindowChanged(reply);
    EXPECT_FALSE(gate.isSettling(reply));
}

TEST(KeyGateStatics, SettleCapAndBarriers) {
    EXPECT_EQ(KeyGate::settleCap(Command::search), 1.0);
    EXPECT_EQ(KeyGate::settleCap(Command::reply), 5.0);
    std::vector<Command> barriers;
    // Walks the Commands that allCases gives, so one that becomes a barrier without being listed
    // below fails the test. The expected list has to follow the order of allCases, which the
    // collected vector keeps. Send is a barrier, Send & Archive is not.
    for (const Command each : allCases<Command>()) {
        if (KeyGate::isBarrier(each)) {
            barriers.push_back(each);
        }
    }
    EXPECT_EQ(barriers, (std::vector{Command::reply, Command::replyAll, Command::forward, Command::compose,
                                     Command::search, Command::snooze, Command::moveTo, Command::copyTo,
                                     Command::goToMailbox, Command::showHelp, Command::send}));
}

TEST(KeyGateStatics, ListKeysAreSingleScalarsOfTheTable) {
    // A list key is recognised by its text being exactly one scalar of the table: "\r\r" is two
    // and the empty string none, so both fail, as does "j", which is one scalar but not in the
    // table.
    EXPECT_EQ(KeyGate::listKeyScalars().size(), 23u);
    EXPECT_TRUE(KeyGate::isListKey(KeyInput{downArrow, {}, false}));
    EXPECT_TRUE(KeyGate::isListKey(KeyInput{returnCharacter, {}, false}));
    EXPECT_TRUE(KeyGate::isListKey(KeyInput{"\t", {}, false}));
    EXPECT_FALSE(KeyGate::isListKey(KeyInput{"j", {}, false}));
    EXPECT_FALSE(KeyGate::isListKey(KeyInput{"\r\r", {}, false}));
    EXPECT_FALSE(KeyGate::isListKey(KeyInput{"", {}, false}));
}

TEST(KeyGateStatics, ContextForQueuedAsksFocusOnlyWhenMailHasIt) {
    int focusCalls = 0;
    const std::function<std::optional<FocusSnapshot>()> focus = [&focusCalls] {
        // Counts the calls, because the focus must not be read while the flag or the ownership
        // function says no: the count is still 0 after those two empty results and 1 after the
        // third call.
        ++focusCalls;
        return std::optional(paneFocus());
    };
    EXPECT_EQ(KeyGate::contextForQueued(
                  false, [] { return true; }, focus),
              std::nullopt);
    EXPECT_EQ(KeyGate::contextForQueued(
                  true, [] { return false; }, focus),
              std::nullopt);
    EXPECT_EQ(focusCalls, 0);
    EXPECT_EQ(KeyGate::contextForQueued(
                  true, [] { return true; }, focus),
              CommandContext::readingPane);
    EXPECT_EQ(focusCalls, 1);
}

} // namespace
} // namespace kestrova
