/*
 * Drives the key recorder for a filing shortcut press by press and checks three things after the
 * last press: the step returned, the refusal kept in the state and the prompt derived from it. A
 * press either finishes with a binding, cancels, or leaves the recording running with or without a
 * refusal. A prefix such as g stays pending between presses, so the order of presses decides the
 * outcome. The other shortcuts are handed in with the press, and a key one of them holds is
 * refused.
 */
#include "core/filing/QuickFileRecording.hpp"

#include "support/core/keys/KeyPresses.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using R = BindingRefusal;
using FilingStep = QuickFileRecording::Step;

// Only the id and key vary. The mailbox "Bills" matters too, because it turns up in the refusal
// when this shortcut's key is pressed.
QuickFile shortcut(std::string id, KeyBinding key) {
    return QuickFile{.id = std::move(id),
                     .mailbox = {"Bills"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = std::move(key),
                     .created = 1,
                     .stamp = SyncStamp{1, "mac"}};
}

QuickFileRecording recording() {
    // The target gives just an id, so the "Receipts" in the expected prompts comes from the second
    // argument.
    return QuickFileRecording(QuickFileRecording::Target::existing("A1"), "Receipts");
}

TEST(QuickFileRecording, StartsEmptyAndPrompts) {
    // A shortcut not yet created starts with the same prompt as an existing one: no refusal, and a
    // recorder equal to a default one.
    const QuickFileRecording fresh(
        QuickFileRecording::Target::newShortcut(MailboxEntry({"On My Mac", "Receipts"}, {0, 3})), "Receipts");
    EXPECT_EQ(fresh.refusal, std::nullopt);
    EXPECT_EQ(fresh.recorder, BindingRecorder{});
    EXPECT_EQ(fresh.prompt(), "Press a key for Receipts. Esc cancels.");
}

TEST(QuickFileRecording, HandlesPresses) {
    // Holds g then k. Pressing g leaves a prefix pending as usual, and the clash shows at k: the
    // sequence is refused, the prefix is dropped and the prompt returns to its first form.
    const std::vector<QuickFile> others{shortcut("B2", KeyBinding::sequence("g", "k"))};
    const struct {
        const char* name;
        std::vector<KeyInput> presses;
        // The step returned by the last press alone; the steps of earlier presses in a case aren't
        // compared.
        FilingStep last;
        // The refusal left in the state, which needn't come from the last press. With "?" then "5"
        // the recording finishes with 5 while the refusal of "?" is still there, but with "?" then
        // "g" the new prefix clears it.
        std::optional<BindingRefusal> refusal;
        // The prompt shows whether a prefix is still pending. Escape after g leaves "g, then the
        // second key", whereas Delete, Backspace or Forward Delete drops the prefix and brings
        // back the first prompt. Without a prefix, Delete is itself refused as a key.
        std::string prompt;
    } cases[] = {
        {"a free key",
         {press("5")},
         FilingStep::finished(KeyBinding::key("5")),
         std::nullopt,
         "Press a key for Receipts. Esc cancels."},
        {"Escape cancels",
         {press(escapeCharacter)},
         FilingStep::cancelled(),
         std::nullopt,
         "Press a key for Receipts. Esc cancels."},
        {"Escape cancels with a prefix pending",
         {press("g"), press(escapeCharacter)},
         FilingStep::cancelled(),
         std::nullopt,
         "g, then the second key. Esc cancels."},
        {"Shift+Escape goes to the recorder",
         {press(escapeCharacter, Modifiers::shift)},
         FilingStep::recording(),
         R{R::Modified{}},
         "Press a key for Receipts. Esc cancels."},
        {"a prefix waits",
         {press("g")},
         FilingStep::recording(),
         std::nullopt,
         "g, then the second key. Esc cancels."},
        {"a free sequence",
         {press("g"), press("j")},
         FilingStep::finished(KeyBinding::sequence("g", "j")),
         std::nullopt,
         "Press a key for Receipts. Esc cancels."},
        {"another shortcut's sequence",
         {press("g"), press("k")},
         FilingStep::recording(),
         R{R::UsedByQuickFile{"Quick Filing: Bills"}},
         "Press a key for Receipts. Esc cancels."},
        {"Delete drops the prefix",
         {press("?"), press("g"), press("\x7F")},
         FilingStep::recording(),
         std::nullopt,
         "Press a key for Receipts. Esc cancels."},
        {"Backspace drops the prefix",
         {press("*"), press("\b")},
         FilingStep::recording(),
         std::nullopt,
         "Press a key for Receipts. Esc cancels."},
        {"Forward Delete drops the prefix",
         {press("*"), press("\uF728")},
         FilingStep::recording(),
         std::nullopt,
         "Press a key for Receipts. Esc cancels."},
        {"Delete without a prefix is refused",
         {press("\x7F")},
         FilingStep::recording(),
         R{R::Delete{}},
         "Press a key for Receipts. Esc cancels."},
        {"⌘Delete with a prefix goes to the recorder",
         {press("g"), press("\x7F", Modifiers::command)},
         FilingStep::recording(),
         R{R::Modified{}},
         "Press a key for Receipts. Esc cancels."},
        {"Return",
         {press("\r")},
         FilingStep::recording(),
         R{R::ReturnEscapeUnavailable{}},
         "Press a key for Receipts. Esc cancels."},
        {"help's key",
         {press("?")},
         FilingStep::recording(),
         R{R::HelpNeedsQuestionMark{}},
         "Press a key for Receipts. Esc cancels."},
        {"a prefix clears the refusal",
         {press("?"), press("g")},
         FilingStep::recording(),
         std::nullopt,
         "g, then the second key. Esc cancels."},
        {"finishing keeps the last refusal",
         {press("?"), press("5")},
         FilingStep::finished(KeyBinding::key("5")),
         R{R::HelpNeedsQuestionMark{}},
         "Press a key for Receipts. Esc cancels."},
        {"a timed-out style prefix alone",
         {press("g"), press("\r")},
         FilingStep::recording(),
         R{R::PrefixAlone{"g"}},
         "Press a key for Receipts. Esc cancels."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new recording for the case, so that no pending prefix or refusal carries over from the
        // one before.
        QuickFileRecording state = recording();
        std::optional<FilingStep> last;
        for (const KeyInput& input : testCase.presses) {
            last = state.handle(input, others);
        }
        // last is an optional, so a case with an empty press list would fail here instead of
        // passing unnoticed.
        EXPECT_EQ(last, testCase.last);
        EXPECT_EQ(state.refusal, testCase.refusal);
        EXPECT_EQ(state.prompt(), testCase.prompt);
    }
}

TEST(QuickFileRecording, CancellingLeavesTheRecordingAsItWas) {
    QuickFileRecording state = recording();
    (void)state.handle(press("?"), {});
    (void)state.handle(press("g"), {});
    // Pressing g has cleared the refusal of "?", so one is set by hand. The state then has both a
    // pending prefix and a refusal for Escape to disturb.
    state.refusal = R{R::Tab{}};
    const QuickFileRecording before = state;
    EXPECT_EQ(state.handle(press(escapeCharacter), {}), FilingStep::cancelled());
    // Compares the whole recording, so a cancel that reset either the prefix or the refusal would
    // fail here.
    EXPECT_EQ(state, before);
}

} // namespace
} // namespace kestrova
