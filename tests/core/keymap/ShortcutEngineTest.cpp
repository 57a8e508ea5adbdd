/*
 * Checks what is decided for one key press: pass it through, swallow it or execute a command. Each
 * case starts from a press that would archive a message and changes one or two things about it.
 * The two focus lookups are handed in as callbacks, and the tests count their calls, because the
 * order of the checks matters as much as the answer. A press that can be settled without asking
 * about focus must not ask.
 */
#include "core/keymap/ShortcutEngine.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

using Decision = ShortcutEngine::Decision;

// Describes focus in the message list of a standard window, which the tests expect to be read as
// CommandContext::messageList. Cases spoil single fields of it, such as isEditable.
FocusSnapshot messageListSnapshot() {
    FocusSnapshot snapshot;
    snapshot.role = "AXTable";
    snapshot.identifier = "Mail.messageList";
    snapshot.ancestorWalkReachedWindow = true;
    snapshot.windowRole = "AXWindow";
    snapshot.windowSubrole = "AXStandardWindow";
    snapshot.windowHasMessageList = true;
    return snapshot;
}

// The defaults together form the press that succeeds: "e", no repeat, Mail in front and focus in
// the message list. Changing a default changes the meaning of every case that leaves the field
// alone.
struct Situation {
    std::string character = "e";
    Modifiers modifiers;
    bool isRepeat = false;
    bool isEnabled = true;
    bool mailIsFrontmost = true;
    bool secureInputActive = false;
    bool mailOwnsFocus = true;
    std::optional<FocusSnapshot> focus = messageListSnapshot();
};

struct EngineOutcome {
    Decision decision;
    int ownsFocusCalls = 0;
    int focusCalls = 0;
};

EngineOutcome decide(const Situation& situation, const EffectiveKeymap& keymap = EffectiveKeymap::gmail()) {
    // PassThrough is only a placeholder until the result is assigned. The outcome has to exist
    // before the call, since the callbacks capture it by reference and count into it.
    EngineOutcome outcome{.decision = {Decision::PassThrough{}}, .ownsFocusCalls = 0, .focusCalls = 0};
    outcome.decision = ShortcutEngine::decide(
        KeyInput{.character = situation.character,
                 .modifiers = situation.modifiers,
                 .isRepeat = situation.isRepeat},
        situation.isEnabled, situation.mailIsFrontmost, situation.secureInputActive, keymap,
        [&] {
            ++outcome.ownsFocusCalls;
            return situation.mailOwnsFocus;
        },
        [&] {
            ++outcome.focusCalls;
            return situation.focus;
        });
    return outcome;
}

TEST(ShortcutEngine, DecidesOneKey) {
    const Decision passThrough{Decision::PassThrough{}};
    // Starts from a fresh Situation for each case, so that a change made for one cannot leak into
    // another.
    const auto with = [](auto change) {
        Situation situation;
        change(situation);
        return situation;
    };
    const struct {
        const char* name;
        Situation situation;
        Decision expected;
        // The two counts show how far the decision got. 0 and 0 means it was settled by the flags,
        // the modifiers or the keymap, as for the unbound "w". 1 and 0 means Mail does not own the
        // focus, so no snapshot is taken. 1 and 1 means the snapshot was asked for, even if it
        // came back empty.
        int ownsFocusCalls;
        int focusCalls;
    } cases[] = {
        {"a bound key",
         Situation{},
         {Decision::Execute{Command::archive, CommandContext::messageList}},
         1,
         1},
        {"a chord", with([](Situation& s) { s.modifiers = Modifiers::command; }), passThrough, 0, 0},
        {"Shift alone",
         with([](Situation& s) { s.character = "R", s.modifiers = Modifiers::shift; }),
         {Decision::Execute{Command::reply, CommandContext::messageList}},
         1,
         1},
        {"disabled", with([](Situation& s) { s.isEnabled = false; }), passThrough, 0, 0},
        {"Mail behind", with([](Situation& s) { s.mailIsFrontmost = false; }), passThrough, 0, 0},
        {"secure input", with([](Situation& s) { s.secureInputActive = true; }), passThrough, 0, 0},
        {"an unbound key", with([](Situation& s) { s.character = "w"; }), passThrough, 0, 0},
        {"a prefix key", with([](Situation& s) { s.character = "g"; }), passThrough, 0, 0},
        {"focus elsewhere", with([](Situation& s) { s.mailOwnsFocus = false; }), passThrough, 1, 0},
        {"no snapshot", with([](Situation& s) { s.focus = std::nullopt; }), passThrough, 1, 1},
        {"focus in a text field", with([](Situation& s) { s.focus->isEditable = true; }), passThrough, 1, 1},
        {"a repeated archive", with([](Situation& s) { s.isRepeat = true; }), {Decision::Swallow{}}, 1, 1},
        {"a repeated next",
         with([](Situation& s) { s.character = "j", s.isRepeat = true; }),
         {Decision::Execute{Command::next, CommandContext::messageList}},
         1,
         1},
    };
    for (const auto& testCase : cases) {
        const EngineOutcome outcome = decide(testCase.situation);
        // A held key is treated by command: a repeated archive is swallowed, so it neither runs
        // again nor reaches Mail, while a repeated next runs again.
        EXPECT_EQ(outcome.decision, testCase.expected) << testCase.name;
        EXPECT_EQ(outcome.ownsFocusCalls, testCase.ownsFocusCalls) << testCase.name;
        EXPECT_EQ(outcome.focusCalls, testCase.focusCalls) << testCase.name;
    }
}

TEST(ShortcutEngine, FilingShortcutKeysRunQuickFile) {
    const QuickFile receipts{.id = "r",
                             .mailbox = {"Receipts"},
                             .mode = QuickFileMode::move,
                             .marksRead = false,
                             .flag = std::nullopt,
                             .key = KeyBinding::key("1"),
                             .created = 1,
                             .stamp = SyncStamp{1, "mac"}};
    // There are no overrides, so the filing shortcut in the last argument is what ties "1" to
    // Command::quickFile.
    const EffectiveKeymap keymap(BaseKeymap::gmail, KeyOverrides::none(), ReplyKey::reply, SendKey::send,
                                 {receipts});
    Situation situation;
    situation.character = "1";
    EXPECT_EQ(decide(situation, keymap).decision,
              (Decision{Decision::Execute{Command::quickFile, CommandContext::messageList}}));
}

} // namespace
} // namespace kestrova
