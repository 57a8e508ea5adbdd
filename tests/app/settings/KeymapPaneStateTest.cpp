/*
 * Checks what the keymap pane shows, as a snapshot that KeymapPaneState::of takes from a
 * KeymapPaneModel: chips, reset arrows, notes, prompts and notices, compared as the exact texts a
 * user reads. Each test makes its own SettingsModelRig, puts overrides into the store or a
 * keyboard layout into the rig's reads, and looks rows up by Command or ChordAction. A snapshot
 * does not follow the model, so a test that changes the model calls of() again before it looks.
 * Where a layout matters, it is set before make() builds the model.
 */
#include "app/settings/KeymapPaneState.hpp"

#include "support/app/SettingsModelRig.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;

// A key code, not a character: rig.press sends it, and the layout in use decides that it types j.
constexpr std::uint16_t keyJ = 38;

// The reference points into the given state, so it must not be kept longer than that state. A
// command without a row throws, which fails the test at once instead of handing back a row that
// does not exist.
const CommandRowState& rowOf(const KeymapPaneState& state, Command command) {
    for (const auto& section : state.sections) {
        for (const auto& row : section.rows) {
            if (row.command == command) {
                return row;
            }
        }
    }
    throw std::out_of_range("no row");
}

// Works like rowOf, with the same limit on how long the reference lives, but over the flat list of
// ⌘ rows, which has no sections.
const ChordRowState& chordOf(const KeymapPaneState& state, ChordAction action) {
    for (const auto& row : state.chordRows) {
        if (row.action == action) {
            return row;
        }
    }
    throw std::out_of_range("no ⌘ row");
}

/// Every row that shows a recording line, Command rows by title, then ⌘ rows by title.
std::vector<std::string> rowsRecording(const KeymapPaneState& state) {
    std::vector<std::string> titles;
    for (const auto& section : state.sections) {
        for (const auto& row : section.rows) {
            if (row.recording) {
                titles.push_back(row.title);
            }
        }
    }
    for (const auto& row : state.chordRows) {
        if (row.recording) {
            // The prefix keeps a ⌘ row apart from a Command row in the one list, so an expected
            // value also tells which kind of row is recording.
            titles.push_back("⌘ " + row.title);
        }
    }
    return titles;
}

// Writes to the store directly, past the model's own edit methods, and fails the test if the
// update reports false. A model made earlier shows the new overrides at its next
// KeymapPaneState::of.
void storeOverrides(SettingsModelRig& rig, const KeyOverrides& overrides) {
    EXPECT_TRUE(rig.store->update(
        [&](KestrovaSettings& settings) { settings.setKeyOverrides(overrides, settings.keymap); }));
}

// An arrow needs both an override and a row that may change. The table therefore sets changed rows
// beside unchanged ones and the fixed row, so an arrow shown everywhere fails as surely as one
// shown nowhere.
TEST(KeymapPaneState, ResetArrowsShowOnChangedRowsThatCanChange) {
    SettingsModelRig rig;
    KeymapPaneModel& model = *rig.make().keymap;
    KeyOverrides overrides;
    // Replaces the whole key list of Archive, which holds e and ] without an override, with y
    // alone.
    overrides.bindings[Command::archive] = {KeyBinding::key("y")};
    overrides.chords.insert_or_assign(ChordAction::commandPalette, KeyChord::parse("⌘P").value());
    storeOverrides(rig, overrides);
    const KeymapPaneState state = KeymapPaneState::of(model);

    // In an arrow, the first text says what comes back: the preset's name for a Command, but the
    // default chord itself for a ⌘ row. The second text names the row that is reset.
    const struct {
        const char* what;
        std::optional<ResetArrow> reset;
        std::optional<ResetArrow> expected;
    } cases[] = {
        {"a changed Command", rowOf(state, Command::archive).reset,
         ResetArrow{"Reset to Gmail", "Reset Archive"}},
        {"an unchanged Command", rowOf(state, Command::trash).reset, std::nullopt},
        {"a changed ⌘ row", chordOf(state, ChordAction::commandPalette).reset,
         ResetArrow{"Reset to ⌘K", "Reset Command Palette"}},
        {"an unchanged ⌘ row", chordOf(state, ChordAction::snippetPicker).reset, std::nullopt},
        {"the fixed ⌘ row", chordOf(state, ChordAction::send).reset, std::nullopt},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(example.reset, example.expected) << example.what;
    }
    EXPECT_TRUE(rowOf(state, Command::archive).changed);

    // No send key is chosen here, so ⌘Return belongs to send. That row is locked and its help
    // points to the setting that decides it, while sendAndArchive stays free and needs no help.
    const ChordRowState& fixed = chordOf(state, ChordAction::send);
    EXPECT_FALSE(fixed.changeable);
    EXPECT_EQ(fixed.chip, (KeyChipState{.text = "⌘Return", .help = "Set with ⌘Return above."}));
    EXPECT_TRUE(chordOf(state, ChordAction::sendAndArchive).changeable);
    EXPECT_EQ(chordOf(state, ChordAction::sendAndArchive).chip.help, "");
}

TEST(KeymapPaneState, ResetAllNeedsAnOverrideOfAKeyOrAShortcut) {
    SettingsModelRig rig;
    KeymapPaneModel& model = *rig.make().keymap;
    EXPECT_FALSE(KeymapPaneState::of(model).resetAllEnabled);
    EXPECT_EQ(KeymapPaneState::of(model).summaryLine, "Gmail · no changes");

    // A chord override on its own must enable the button; a test of the Command bindings alone
    // would miss it.
    KeyOverrides chordOnly;
    chordOnly.chords.insert_or_assign(ChordAction::unsubscribeAndBlock, KeyChord::parse("⌘J").value());
    storeOverrides(rig, chordOnly);
    EXPECT_TRUE(KeymapPaneState::of(model).resetAllEnabled);

    KeyOverrides emptiedCommand;
    // An empty list is itself an override: it takes all keys from Archive, whereas a Command with
    // no entry keeps its Gmail keys.
    emptiedCommand.bindings[Command::archive] = {};
    storeOverrides(rig, emptiedCommand);
    const KeymapPaneState state = KeymapPaneState::of(model);
    EXPECT_TRUE(state.resetAllEnabled);
    EXPECT_EQ(state.resetAllTitle, "Reset All to Gmail");
    const CommandRowState& archive = rowOf(state, Command::archive);
    EXPECT_TRUE(archive.chips.empty());
    // With no key chips left, the add chip is marked as empty. Trash still has its keys, so its
    // add chip is not.
    EXPECT_EQ(archive.addChip, (AddKeyChipState{.empty = true}));
    EXPECT_FALSE(rowOf(state, Command::trash).addChip.empty);

    // The notice and the button answer different questions: the notice says what just happened,
    // the button whether anything is left to reset.
    model.resetAll();
    EXPECT_EQ(KeymapPaneState::of(model).summaryNotice, "Keys reset to Gmail");
    EXPECT_FALSE(KeymapPaneState::of(model).resetAllEnabled);
}

// Compares one row with and without a scanned layout. Until a layout is known, nothing can be said
// about how a character is typed, so the chip shows plain help and no warning.
TEST(KeymapPaneState, ChipsWarnWithTheLayoutsNoteOnlyOnceALayoutIsScanned) {
    SettingsModelRig unscanned;
    // Copied on purpose: the state is a temporary that is gone after this statement, and a
    // reference into it would dangle.
    const CommandRowState plain = rowOf(KeymapPaneState::of(*unscanned.make().keymap), Command::archive);
    EXPECT_TRUE(plain.noteLines.empty());
    EXPECT_EQ(plain.chips[1].look,
              (KeyChipState{.text = "]", .help = "Click, then press a new key", .clickable = true}));

    SettingsModelRig german;
    german.reads->layout = LayoutFallback(fixtures::germanScan(), EffectiveKeymap::gmail().characters());
    const CommandRowState noted = rowOf(KeymapPaneState::of(*german.make().keymap), Command::archive);
    // A row can hold several chips, so its note line starts with the key it is about; the chip's
    // own help leaves that out.
    EXPECT_EQ(noted.noteLines, std::vector<std::string>{"]: On German you’ll press AltGr+6"});
    EXPECT_EQ(noted.chips[1].look,
              (KeyChipState{
                  .text = "]", .warns = true, .help = "On German you’ll press AltGr+6", .clickable = true}));
    EXPECT_FALSE(noted.chips[0].look.warns);
    const KeymapPaneState germanState = KeymapPaneState::of(*german.make().keymap);
    // The part in parentheses is what to press on this layout: ; sits on Shift and the comma key,
    // so ⌘; becomes ⌘⇧,. K needs no modifier of its own, so ⌘K stands alone.
    EXPECT_EQ(chordOf(germanState, ChordAction::snippetPicker).chip.text, "⌘;  (⌘⇧,)")
        << "; is Shift+, there";
    EXPECT_EQ(chordOf(germanState, ChordAction::commandPalette).chip.text, "⌘K");
}

// Starts three recordings on one model without cancelling in between. Each start replaces the one
// before, so at most one row shows a prompt.
TEST(KeymapPaneState, ARecordingShowsUnderItsOwnKindOfRowOnly) {
    SettingsModelRig rig;
    rig.reads->layout = LayoutFallback(fixtures::usScan(), {});
    KeymapPaneModel& model = *rig.make().keymap;

    model.startRecording(KeymapRecording::Target::chord(ChordAction::commandPalette));
    KeymapPaneState state = KeymapPaneState::of(model);
    EXPECT_EQ(rowsRecording(state), std::vector<std::string>{"⌘ Command Palette"});
    EXPECT_EQ(chordOf(state, ChordAction::commandPalette).chip.label(), "Press a shortcut…");

    // The target names the key as well as the Command, because Archive has two keys. Just the chip
    // for e records; the chip for ] and the add chip stay as they were.
    model.startRecording(KeymapRecording::Target::key(KeyBinding::key("e"), Command::archive));
    state = KeymapPaneState::of(model);
    EXPECT_EQ(rowsRecording(state), std::vector<std::string>{"Archive"});
    const CommandRowState& archive = rowOf(state, Command::archive);
    EXPECT_EQ(archive.chips[0].look.label(), "Press a key…");
    EXPECT_FALSE(archive.chips[1].look.recording);
    EXPECT_FALSE(archive.addChip.recording);
    EXPECT_EQ(archive.recording->prompt, "Press the new key for Archive. Delete removes e. Esc cancels.");

    // J types j on the US layout, which is the one key that next has. Archive takes it over, and
    // the notice reports that next is left without a key.
    model.startRecording(KeymapRecording::Target::newKey(Command::archive));
    rig.press(keyJ);
    state = KeymapPaneState::of(model);
    EXPECT_TRUE(rowsRecording(state).empty()) << "an accepted key ends the recording";
    EXPECT_EQ(rowOf(state, Command::archive).notice, "Next message has no key now");
    EXPECT_EQ(rowOf(state, Command::next).notice, std::nullopt) << "the notice shows where the edit was";
}

// A plain J cannot be a ⌘ shortcut, so the press is refused. The prompt has to stay, with the
// refusal beside it, so that the user can try again.
TEST(KeymapPaneState, ARefusedKeyStaysUnderThePromptAndTheRecordingGoesOn) {
    SettingsModelRig rig;
    rig.reads->layout = LayoutFallback(fixtures::usScan(), {});
    KeymapPaneModel& model = *rig.make().keymap;
    model.startRecording(KeymapRecording::Target::chord(ChordAction::snippetPicker));
    rig.press(keyJ);
    const KeymapPaneState state = KeymapPaneState::of(model);
    const ChordRowState& row = chordOf(state, ChordAction::snippetPicker);
    // Stops the test here when nothing records, since the lines below read through the optional.
    ASSERT_TRUE(row.recording);
    EXPECT_EQ(row.recording->prompt, "Press the new shortcut for Snippet Picker, with ⌘. Esc cancels.");
    EXPECT_TRUE(row.recording->refusal);
    EXPECT_TRUE(row.chip.recording);
}

} // namespace
} // namespace kestrova
