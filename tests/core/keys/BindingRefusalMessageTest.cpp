/*
 * Checks the exact sentence that message() returns for a wide range of BindingRefusal values. A
 * single table pairs refusals with their full English text, and one loop compares the two, so any
 * change of wording or punctuation shows up here. Refusals that carry data, such as a prefix, a
 * chord action or the name of a quick file, must have that data worked into the sentence.
 */
#include "core/keys/BindingRefusalMessage.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

using R = BindingRefusal;

// The table is written by hand, so a new reason gets no check until it has a row of its own. Rows
// with a ChordAction expect its display title, not its raw name: sendAndArchive must read "Send &
// Archive".
TEST(BindingRefusalMessage, NamesEveryReason) {
    const struct {
        BindingRefusal refusal;
        std::string expected;
    } cases[] = {
        {R{R::PrefixAlone{"g"}}, "g starts a sequence. Press a second key after it."},
        {R{R::PrefixAlone{"*"}}, "* starts a sequence. Press a second key after it."},
        {R{R::NotAPrefixKey{"x"}}, "Only g and * can start a sequence."},
        {R{R::ChordOnly{ChordAction::send}}, "Send uses a ⌘ shortcut, not a key."},
        {R{R::ChordOnly{ChordAction::sendAndArchive}}, "Send & Archive uses a ⌘ shortcut, not a key."},
        {R{R::ChordOnly{ChordAction::snippetPicker}}, "Snippet Picker uses a ⌘ shortcut, not a key."},
        {R{R::ChordInUse{ChordAction::commandPalette}}, "Command Palette already uses this shortcut."},
        {R{R::ChordInUse{ChordAction::unsubscribeAndBlock}},
         "Unsubscribe & Block already uses this shortcut."},
        {R{R::UsedByQuickFile{"Quick Filing: Receipts · copy"}},
         "Quick Filing: Receipts · copy already uses this key."},
        {R{R::Space{}}, "Space scrolls the message, so it can\u2019t be used."},
        {R{R::Tab{}}, "Tab can\u2019t be used."},
        {R{R::Delete{}}, "Delete can\u2019t be used."},
        {R{R::Arrow{}}, "Arrow keys can\u2019t be used."},
        {R{R::FunctionKey{}}, "Function keys can\u2019t be used."},
        {R{R::KeypadEnter{}}, "Enter on the keypad can\u2019t be used."},
        {R{R::DeadKey{}}, "This key starts an accent, so it can\u2019t be used."},
        {R{R::NotTyped{}}, "Use a key that types a character."},
        {R{R::Modified{}}, "Use a key without \u2318, \u2303 or \u2325. Shift is fine."},
        {R{R::HelpNeedsQuestionMark{}}, "Help always keeps ?, so you can find your keys."},
        {R{R::ReturnEscapeFixed{}}, "Return and Escape can be turned off but not moved."},
        {R{R::ReturnEscapeUnavailable{}}, "Return and Escape are used only in the Superhuman Keymap."},
        {R{R::CommandReturnIsFixed{}}, "Choose what \u2318Return does with the \u2318Return setting."},
        {R{R::ChordNeedsCommand{}}, "Use a shortcut with \u2318."},
        {R{R::ChordUsedByMail{}}, "Mail already uses this shortcut."},
        {R{R::ChordUsedBySystem{}}, "macOS uses this shortcut."},
    };
    for (const auto& testCase : cases) {
        // Strings are compared byte by byte, so the curly apostrophe U+2019 in the expected text
        // can't be swapped for a straight one. EXPECT_EQ carries on after a mismatch, so one run
        // reports each wrong sentence.
        EXPECT_EQ(message(testCase.refusal), testCase.expected);
    }
}

} // namespace
} // namespace kestrova
