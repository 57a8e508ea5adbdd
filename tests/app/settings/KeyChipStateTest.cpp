/*
 * Checks what the key chips in the settings show, from flags alone and without any window. A chip
 * holds plain fields, and its label, border, fill and accessible name are computed from them on
 * request. Recording takes precedence over the other looks.
 */
#include "app/settings/KeyChipState.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Border = KeyChipState::Border;

// While recording, a clickable chip replaces its text with "Press a key…", but one that can't be
// clicked keeps its own text, which is already the prompt. A warning colors the border only while
// the chip isn't recording. Fields left out of a row keep their defaults.
TEST(KeyChipState, RecordingOutranksAWarningAndOnlyAClickableChipAsksForTheKey) {
    const struct {
        const char* what;
        KeyChipState chip;
        std::string label;
        Border border;
        double width;
        std::string accessibleName;
    } cases[] = {
        {"plain",
         {.text = "e", .help = "Click, then press a new key", .clickable = true},
         "e",
         Border::separator,
         1.0,
         "e"},
        {"warning",
         {.text = "[", .warns = true, .help = "Not on your current layout", .clickable = true},
         "[",
         Border::warning,
         1.0,
         "["},
        {"recording a warning key",
         {.text = "[", .warns = true, .recording = true, .clickable = true},
         "Press a key…",
         Border::accent,
         1.5,
         "Recording"},
        {"recording a ⌘ row, which cannot be clicked",
         {.text = "Press a shortcut…", .recording = true},
         "Press a shortcut…",
         Border::accent,
         1.5,
         "Recording"},
        {"a fixed ⌘ row",
         {.text = "⌘Return", .help = "Set with ⌘Return above."},
         "⌘Return",
         Border::separator,
         1.0,
         "⌘Return"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(example.chip.label(), example.label) << example.what;
        EXPECT_EQ(example.chip.border(), example.border) << example.what;
        EXPECT_EQ(example.chip.borderWidth(), example.width) << example.what;
        // The fill has no column of its own because it has to match the recording flag in each
        // row.
        EXPECT_EQ(example.chip.accentFill(), example.chip.recording) << example.what;
        EXPECT_EQ(example.chip.accessibleName(), example.accessibleName) << example.what;
    }
}

// The two flags act separately: empty picks the help and the accessible name, and recording
// replaces the label and removes the dashes. The accessible name therefore stays "Add Key" during
// a recording, unlike that of an ordinary chip.
TEST(AddKeyChipState, SaysAddKeyOnlyWithoutKeysAndAsksForTheKeyWhileRecording) {
    const struct {
        AddKeyChipState chip;
        std::string label;
        std::string help;
        std::string accessibleName;
        bool dashed;
    } cases[] = {
        {{.empty = true}, "Add Key", "Add a key", "Add Key", true},
        {{.empty = false}, "+", "Add another key", "Add Another Key", true},
        {{.empty = true, .recording = true}, "Press a key…", "Add a key", "Add Key", false},
        {{.empty = false, .recording = true}, "Press a key…", "Add another key", "Add Another Key", false},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(example.chip.label(), example.label);
        EXPECT_EQ(example.chip.help(), example.help);
        EXPECT_EQ(example.chip.accessibleName(), example.accessibleName);
        EXPECT_EQ(example.chip.dashed(), example.dashed);
    }
}

} // namespace
} // namespace kestrova
