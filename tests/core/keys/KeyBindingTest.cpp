/*
 * Covers the life of a key binding as text: reading it, writing it, labelling it for display,
 * sorting it and refusing keys that can't be used. A binding is a single key, a two-key sequence,
 * Return or Escape, and its text() form is what fromText() reads back. The sorting test leans on
 * this round trip, building its input with parsed() and comparing through texts(). Two separate
 * refusals are checked: refusal() judges one typed character, while storageRefusal() judges a
 * whole binding by whether its text survives being read again.
 */
#include "core/keys/KeyBinding.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Turns bindings into text so that a failed sort prints readable strings instead of opaque
// objects.
std::vector<std::string> texts(const std::vector<KeyBinding>& bindings) {
    std::vector<std::string> result;
    for (const KeyBinding& binding : bindings) {
        result.push_back(binding.text());
    }
    return result;
}

std::vector<KeyBinding> parsed(const std::vector<std::string>& texts) {
    std::vector<KeyBinding> result;
    for (const std::string& text : texts) {
        // value() throws on text that doesn't parse, so a mistyped row ends the test rather than
        // dropping out of the comparison unnoticed.
        result.push_back(KeyBinding::fromText(text).value());
    }
    return result;
}

// Parsing is strict: a sequence is two characters with exactly one space between them, so a
// doubled or trailing space gives nullopt. The names Return and Escape are case-sensitive, and
// "return" is then just too many characters for a key.
TEST(KeyBinding, ParsesTextForms) {
    const struct {
        std::string text;
        std::optional<KeyBinding> expected;
    } cases[] = {
        {"Return", KeyBinding::returnKey()},
        {"Escape", KeyBinding::escapeKey()},
        {"j", KeyBinding::key("j")},
        {"R", KeyBinding::key("R")},
        {"e\u0301", KeyBinding::key("e\u0301")}, // one character: a letter and a combining accent
        {"g i", KeyBinding::sequence("g", "i")},
        {"x y", KeyBinding::sequence("x", "y")}, // the prefix is checked elsewhere
        {"return", std::nullopt},
        {"gi", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"g  i", std::nullopt},
        {"g i ", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KeyBinding::fromText(testCase.text), testCase.expected) << testCase.text;
    }
}

// The label differs from the stored text in two ways: a capital letter is shown with "Shift+", and
// Escape is shortened to "Esc". Characters without a distinct lowercase form, such as # and 5, get
// no prefix. Return and Escape list no characters, since they aren't matched by a typed one.
TEST(KeyBinding, TextLabelAndCharacters) {
    const struct {
        KeyBinding binding;
        std::string text;
        std::string label;
        std::vector<std::string> characters;
    } cases[] = {
        {KeyBinding::key("r"), "r", "r", {"r"}},
        {KeyBinding::key("R"), "R", "Shift+R", {"R"}},
        {KeyBinding::key("#"), "#", "#", {"#"}},
        {KeyBinding::key("5"), "5", "5", {"5"}},
        {KeyBinding::key("É"), "É", "Shift+É", {"É"}},
        {KeyBinding::key("ß"), "ß", "ß", {"ß"}},
        {KeyBinding::sequence("g", "i"), "g i", "g i", {"g", "i"}},
        {KeyBinding::sequence("g", "I"), "g I", "g Shift+I", {"g", "I"}},
        {KeyBinding::returnKey(), "Return", "Return", {}},
        {KeyBinding::escapeKey(), "Escape", "Esc", {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.binding.text(), testCase.text);
        EXPECT_EQ(testCase.binding.label(), testCase.label) << testCase.text;
        EXPECT_EQ(testCase.binding.characters(), testCase.characters) << testCase.text;
        // The stored text, not the label, must lead back to an equal binding.
        EXPECT_EQ(KeyBinding::fromText(testCase.text), testCase.binding) << testCase.text;
    }
}

TEST(KeyBinding, LetterCaseMakesDifferentBindings) {
    EXPECT_NE(KeyBinding::key("a"), KeyBinding::key("A"));
    // std::hash doesn't promise different hashes for unequal values in general; this shows that
    // letter case reaches the hash as well as the comparison.
    EXPECT_NE(std::hash<KeyBinding>{}(KeyBinding::key("a")), std::hash<KeyBinding>{}(KeyBinding::key("A")));
}

// Prefixes are case-sensitive like other keys, so a capital G starts no sequence.
TEST(KeyBinding, PrefixKeysAreGAndStar) {
    EXPECT_EQ(KeyBinding::prefixKeys(), (std::set<std::string>{"g", "*"}));
    EXPECT_TRUE(KeyBinding::isPrefixKey("*"));
    EXPECT_FALSE(KeyBinding::isPrefixKey("G"));
}

// The order is lowercase letters, then other characters, then capitals, then sequences, then
// Return and Escape. That is why "]" comes between "r" and "R", and why "k" precedes "* a".
// Sequences sort by prefix and then by second key, and duplicates are kept: "g a" comes out twice.
TEST(KeyBinding, SortsIntoBindingOrder) {
    const struct {
        std::vector<std::string> input;
        std::vector<std::string> expected;
    } cases[] = {
        {{"R", "r", "]", "e"}, {"e", "r", "]", "R"}},
        {{"Escape", "Return", "g i", "* a", "k"}, {"k", "* a", "g i", "Return", "Escape"}},
        {{"g t", "g a", "* n", "g a"}, {"* n", "g a", "g a", "g t"}},
        {{"A", "5", "é", "z", "#"}, {"z", "é", "#", "5", "A"}},
        {{"中", "a"}, {"a", "中"}}, // a caseless letter sorts with the lowercase letters
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(texts(KeyBinding::sorted(parsed(testCase.input))), testCase.expected);
    }
    // A binding must not precede itself; standard sorting needs a strict ordering and misbehaves
    // without one.
    EXPECT_FALSE(KeyBinding::precedes(KeyBinding::key("a"), KeyBinding::key("a")));
}

// An empty optional means the key may be used. Neighbouring values mark the edges of the ranges:
// U+F703 is still an arrow while U+F704 is a function key, and U+F726 is the last function key
// before U+F727. Length is counted in whole characters, so "ab" is refused but a letter with a
// combining accent, or an emoji with a skin tone, is accepted.
TEST(KeyBinding, ChecksTheCharacterAKeyTypes) {
    using R = BindingRefusal;
    const struct {
        std::string character;
        std::optional<BindingRefusal> expected;
    } cases[] = {
        {"", R{R::DeadKey{}}},
        {" ", R{R::Space{}}},
        {"\t", R{R::Tab{}}},
        {"\x19", R{R::Tab{}}},
        {"\x08", R{R::Delete{}}},
        {"\x7F", R{R::Delete{}}},
        {"\uF728", R{R::Delete{}}},
        {"\x1C", R{R::Arrow{}}},
        {"\x1F", R{R::Arrow{}}},
        {"\uF700", R{R::Arrow{}}},
        {"\uF703", R{R::Arrow{}}},
        {"\x03", R{R::KeypadEnter{}}},
        {"\x10", R{R::FunctionKey{}}},
        {"\uF704", R{R::FunctionKey{}}},
        {"\uF726", R{R::FunctionKey{}}},
        {"\uF727", R{R::NotTyped{}}}, // private use, types nothing
        {"\r", R{R::NotTyped{}}},
        {"\x1B", R{R::NotTyped{}}},
        {"ab", R{R::NotTyped{}}},
        {"\u200B", R{R::NotTyped{}}}, // a format character
        {"a", std::nullopt},
        {"R", std::nullopt},
        {"?", std::nullopt},
        {"5", std::nullopt},
        {"e\u0301", std::nullopt},
        {"👍🏽", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KeyBinding::refusal(testCase.character), testCase.expected) << testCase.character;
    }
}

// A mark that joins the character before it would merge with the space of a sequence's stored form.
TEST(KeyBinding, RefusesToStoreABindingThatDoesNotReadBack) {
    using R = BindingRefusal;
    const struct {
        KeyBinding binding;
        std::optional<BindingRefusal> expected;
    } cases[] = {
        {KeyBinding::sequence("g", "\u0301"), R{R::NotTyped{}}},     // combining acute accent
        {KeyBinding::sequence("g", "\u093E"), R{R::NotTyped{}}},     // spacing vowel sign
        {KeyBinding::sequence("*", "\u20DD"), R{R::NotTyped{}}},     // enclosing circle
        {KeyBinding::sequence("g", "\U0001F3FD"), R{R::NotTyped{}}}, // skin tone modifier
        {KeyBinding::sequence("g", "i"), std::nullopt},
        {KeyBinding::sequence("g", "e\u0301"), std::nullopt},
        {KeyBinding::sequence("*", "g"), std::nullopt},
        {KeyBinding::key("\u0301"), std::nullopt},
        {KeyBinding::key("e\u0301"), std::nullopt},
        {KeyBinding::returnKey(), std::nullopt},
        {KeyBinding::escapeKey(), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.binding.storageRefusal(), testCase.expected) << testCase.binding.text();
    }
}

} // namespace
} // namespace kestrova
