/*
 * Checks two yes-or-no questions that Keymap answers about a key press: whether its modifiers
 * leave it a plain key, and whether its character would show as text. Each looks at one part of
 * KeyInput, so the tables vary only that part.
 */
#include "core/keys/Keymap.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(KeymapIsUnmodified, AllowsShiftAloneAndNoOtherModifier) {
    const struct {
        Modifiers modifiers;
        bool isUnmodified;
    } cases[] = {
        {{}, true},
        {Modifiers::shift, true},
        {Modifiers::control, false},
        {Modifiers::option, false},
        {Modifiers::command, false},
        {Modifiers::function, false},
        {Modifiers::capsLock, false},
        {{Modifiers::shift, Modifiers::capsLock}, false},
    };
    // Shift is accepted only alone. Shift with Caps Lock is refused, so testing for the shift bit
    // is not enough.
    for (const auto& testCase : cases) {
        EXPECT_EQ(Keymap::isUnmodified(KeyInput{"a", testCase.modifiers}), testCase.isUnmodified)
            << int(testCase.modifiers.rawValue());
    }
}

// One visible scalar is enough: Escape followed by "a" counts as text. That literal is split in
// two because "\x1Ba" would take the a as another hex digit.
TEST(KeymapTypesText, NeedsOneScalarThatShowsAsText) {
    const struct {
        std::string character;
        bool typesText;
    } cases[] = {
        {"", false},
        {std::string(Keymap::escape), false},
        {"\r", false},
        {"\u200B", false},           // zero-width space: a format character
        {"\uE000", false},           // private use
        {"\xF4\x8F\xBF\xBF", false}, // U+10FFFF: unassigned
        {"a", true},
        {"1", true},
        {" ", true},
        {"é", true},
        {"\x1B"
         "a",
         true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Keymap::typesText(KeyInput{testCase.character}), testCase.typesText) << testCase.character;
    }
}

} // namespace
} // namespace kestrova
