/*
 * Plays key presses into a KeymapRecording, the state machine behind changing a key, and checks
 * its answers. A recording starts from a Target (a new key, an existing key to replace, or a
 * chord), takes one handle() call per press and returns a Step: still recording, cancelled, or
 * finished with an edit. Between calls it keeps a pending prefix, such as g, and the last refusal.
 * The prompt is worked out from the target and that prefix.
 */
#include "core/panes/KeymapRecording.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/Keymap.hpp"
#include "support/core/keys/KeyBindingFixtures.hpp"
#include "support/core/keys/KeyPresses.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using KeymapStep = KeymapRecording::Step;
using Target = KeymapRecording::Target;

const std::string escape = "\x1B";
const std::string backspace = "\b";
// The table treats this text, backspace and \x7F alike as Delete.
const std::string forwardDelete = "\uF728";

BindingRefusal refusal(BindingRefusal::Value value) {
    return BindingRefusal{std::move(value)};
}

TEST(KeymapRecording, AnswersScriptedKeyPresses) {
    const EffectiveKeymap& gmail = EffectiveKeymap::gmail();
    const Target newArchiveKey = Target::newKey(Command::archive);
    const Target archiveE = Target::key(binding("e"), Command::archive);
    // A chord must contain ⌘, so a bare k, Delete and Shift+Esc are all refused with
    // ChordNeedsCommand. From a full press the function modifier is dropped and the letter is
    // lower-cased, with Shift kept as a modifier: K with ⌘, ⇧, ⌃ and function is recorded as k
    // with ⌘, ⇧ and ⌃.
    const Target palette = Target::chord(ChordAction::commandPalette);
    // Delete depends on the target: it cancels a new key, removes an existing one and is refused
    // for a chord, which is why just the replace prompt offers it.
    const std::string newKeyPrompt = "Press a key for Archive. Esc cancels.";
    const std::string replacePrompt = "Press the new key for Archive. Delete removes e. Esc cancels.";
    const std::string chordPrompt = "Press the new shortcut for Command Palette, with ⌘. Esc cancels.";
    // Also expected after g and then Esc: handle() reports the cancel but leaves the prefix in
    // place, whereas cancel() clears it.
    const std::string pendingG = "g, then the second key. Esc cancels.";
    const BindingRefusal modified = refusal(BindingRefusal::Modified{});
    const BindingRefusal needsCommand = refusal(BindingRefusal::ChordNeedsCommand{});

    // The step is the answer to the last press, while refusal and prompt are read from the
    // recording afterwards. Expected edits come from KeymapEdit itself, so the rows check that the
    // right edit is asked for, not what it does. After g, Delete drops the prefix, and a second
    // Delete acts on the target. A refusal is cleared by the start of a sequence but is still
    // there after a finishing key. Shift may accompany Delete, Option may not.
    const struct {
        std::string name;
        Target target;
        std::vector<KeyInput> presses;
        KeymapStep step;
        std::optional<BindingRefusal> refusal;
        std::string prompt;
    } cases[] = {
        {"new key",
         newArchiveKey,
         {press("y")},
         KeymapStep::finished(KeymapEdit::adding(gmail, binding("y"), Command::archive)),
         std::nullopt,
         newKeyPrompt},
        {"prefix waits", newArchiveKey, {press("g")}, KeymapStep::recording(), std::nullopt, pendingG},
        {"sequence",
         newArchiveKey,
         {press("g"), press("y")},
         KeymapStep::finished(KeymapEdit::adding(gmail, binding("g y"), Command::archive)),
         std::nullopt,
         newKeyPrompt},
        {"delete cancels a new key",
         newArchiveKey,
         {press(backspace)},
         KeymapStep::cancelled(),
         std::nullopt,
         newKeyPrompt},
        {"delete drops the prefix",
         newArchiveKey,
         {press("g"), press("\x7F", Modifiers::shift)},
         KeymapStep::recording(),
         std::nullopt,
         newKeyPrompt},
        {"delete removes the key",
         archiveE,
         {press(forwardDelete)},
         KeymapStep::finished(KeymapEdit::removing(gmail, binding("e"), Command::archive)),
         std::nullopt,
         replacePrompt},
        {"second delete removes",
         archiveE,
         {press("g"), press(backspace), press(backspace)},
         KeymapStep::finished(KeymapEdit::removing(gmail, binding("e"), Command::archive)),
         std::nullopt,
         replacePrompt},
        {"replace",
         archiveE,
         {press("y")},
         KeymapStep::finished(KeymapEdit::replacing(gmail, binding("e"), binding("y"), Command::archive)),
         std::nullopt,
         replacePrompt},
        {"option delete is no delete",
         archiveE,
         {press(backspace, Modifiers::option)},
         KeymapStep::recording(),
         modified,
         replacePrompt},
        {"esc cancels",
         archiveE,
         {press("g"), press(escape)},
         KeymapStep::cancelled(),
         std::nullopt,
         pendingG},
        {"shift esc is refused",
         newArchiveKey,
         {press(escape, Modifiers::shift)},
         KeymapStep::recording(),
         modified,
         newKeyPrompt},
        {"sequence start clears a refusal",
         newArchiveKey,
         {press("x", Modifiers::option), press("g")},
         KeymapStep::recording(),
         std::nullopt,
         pendingG},
        {"refused edit keeps recording",
         newArchiveKey,
         {press("?")},
         KeymapStep::recording(),
         refusal(BindingRefusal::HelpNeedsQuestionMark{}),
         newKeyPrompt},
        {"refusal outlives the finishing key",
         newArchiveKey,
         {press("?"), press("y")},
         KeymapStep::finished(KeymapEdit::adding(gmail, binding("y"), Command::archive)),
         refusal(BindingRefusal::HelpNeedsQuestionMark{}),
         newKeyPrompt},
        {"chord without command", palette, {press("k")}, KeymapStep::recording(), needsCommand, chordPrompt},
        {"chord shift esc",
         palette,
         {press(escape, Modifiers::shift)},
         KeymapStep::recording(),
         needsCommand,
         chordPrompt},
        {"chord delete", palette, {press(backspace)}, KeymapStep::recording(), needsCommand, chordPrompt},
        {"chord",
         palette,
         {press("K",
                Modifiers{Modifiers::command, Modifiers::shift, Modifiers::control, Modifiers::function})},
         KeymapStep::finished(KeymapEdit::setting(
             gmail, KeyChord(Modifiers{Modifiers::command, Modifiers::shift, Modifiers::control}, "k"),
             ChordAction::commandPalette)),
         std::nullopt,
         chordPrompt},
        {"fixed chord",
         Target::chord(ChordAction::send),
         {press("s", Modifiers::command)},
         KeymapStep::recording(),
         refusal(BindingRefusal::CommandReturnIsFixed{}),
         "Press the new shortcut for Send, with ⌘. Esc cancels."},
    };
    // Each case needs its own recording, as a prefix or refusal would otherwise carry over into
    // the next.
    for (const auto& testCase : cases) {
        KeymapRecording recording(testCase.target);
        std::optional<KeymapStep> step;
        for (const KeyInput& input : testCase.presses) {
            step = recording.handle(input, gmail, LayoutFallback::none());
        }
        EXPECT_EQ(step, testCase.step) << testCase.name;
        EXPECT_EQ(recording.refusal, testCase.refusal) << testCase.name;
        EXPECT_EQ(recording.prompt(), testCase.prompt) << testCase.name;
    }
}

// On German ; is Shift+,: ⌘⇧, is the snippet picker's ⌘;, not Mail's ⇧⌘;.
TEST(KeymapRecording, ReadsAChordAsTheLayoutTypesIt) {
    const EffectiveKeymap& gmail = EffectiveKeymap::gmail();
    const LayoutFallback german(fixtures::germanScan(), Keymap::characters());
    KeymapRecording recording(Target::chord(ChordAction::snippetPicker));
    const KeyPress commandShiftComma{43, {Modifiers::command, Modifiers::shift}};
    // The layout first turns the physical press into the character it types. That uses up Shift,
    // so the recorded chord holds ⌘ alone.
    const KeymapStep step = recording.handle(german.input(commandShiftComma, false), gmail, german);
    EXPECT_EQ(step, KeymapStep::finished(KeymapEdit::setting(gmail, KeyChord(Modifiers::command, ";"),
                                                             ChordAction::snippetPicker)));
    EXPECT_EQ(recording.refusal, std::nullopt);
}

TEST(KeymapRecording, FinishesOnlyWithAppliedEdits) {
    KeymapRecording recording(Target::newKey(Command::archive));
    const KeymapStep step = recording.handle(press("y"), EffectiveKeymap::gmail(), LayoutFallback::none());
    // Asserted because the next line dereferences the result. A refused edit comes back as a
    // recording step with a refusal set, so a finished step has to carry Applied.
    ASSERT_TRUE(step.as<KeymapStep::Finished>());
    EXPECT_TRUE(step.as<KeymapStep::Finished>()->payload.as<KeymapEdit::Applied>());
}

TEST(KeymapRecording, CancelForgetsThePendingPrefix) {
    KeymapRecording recording(Target::key(binding("R"), Command::reply));
    EXPECT_EQ(recording.prompt(), "Press the new key for Reply. Delete removes Shift+R. Esc cancels.");
    (void)recording.handle(press("g"), EffectiveKeymap::gmail(), LayoutFallback::none());
    // The g is still pending at this point; if it stayed, the next press would be read as the
    // second key of a sequence.
    EXPECT_EQ(recording.cancel(), KeymapStep::cancelled());
    EXPECT_EQ(recording.recorder.pendingPrefix, std::nullopt);
}

TEST(KeymapRecording, TargetNamesItsCommand) {
    EXPECT_EQ(Target::newKey(Command::reply).command(), Command::reply);
    EXPECT_EQ(Target::key(binding("e"), Command::archive).command(), Command::archive);
    // A chord target has no Command, even for send, so callers must handle nullopt.
    EXPECT_EQ(Target::chord(ChordAction::send).command(), std::nullopt);
}

} // namespace
} // namespace kestrova
