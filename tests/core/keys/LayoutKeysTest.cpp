/*
 * Checks the wording shown for keys on a particular keyboard layout. Keystroke::label() names the
 * physical keys to press, and KeyLabel::text() joins a binding's label with an optional note.
 */
#include "core/keys/LayoutKeys.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Option is written as AltGr and always precedes Shift, so {shift, option} on 7 gives
// "AltGr+Shift+7".
TEST(Keystroke, LabelPutsAltGrBeforeShiftBeforeTheCap) {
    const struct {
        Modifiers modifiers;
        std::string keyCap;
        std::string label;
    } cases[] = {
        {{}, "L", "L"},
        {Modifiers::option, "L", "AltGr+L"},
        {{Modifiers::shift, Modifiers::option}, "7", "AltGr+Shift+7"},
        {Modifiers::shift, "7", "Shift+7"},
    };
    for (const auto& testCase : cases) {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Keystroke{0, testCase.modifiers, testCase.keyCap}.label()), testCase.label);
    }
}

// The flag marks a key the layout can't type. It replaces the keystroke in the note, and with
// neither there is no note and no trailing spaces.
TEST(KeyLabel, TextAddsTheNoteAfterTwoSpaces) {
    const struct {
        KeyLabel label;
        std::optional<std::string> note;
        std::string text;
    } cases[] = {
        {{"g i", std::nullopt, false}, std::nullopt, "g i"},
        {{"[", "⌥5", false}, "⌥5", "[  (⌥5)"},
        {{"#", std::nullopt, true}, "not on this layout", "#  (not on this layout)"},
        // Unreachability wins over a keystroke.
        {{"g #", "g ⌥3", true}, "not on this layout", "g #  (not on this layout)"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.label.note(), testCase.note) << testCase.text;
        EXPECT_EQ(testCase.label.text(), testCase.text);
    }
}

} // namespace
} // namespace kestrova
