#include "core/support/Text.hpp"

#include <gtest/gtest.h>

namespace kestrova::text {
namespace {

TEST(TextCharacters, SplitsByGraphemeCluster) {
    const struct {
        std::string text;
        std::vector<std::string> characters;
    } cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {"e\xCC\x81x", {"e\xCC\x81", "x"}},                                  // e + combining acute
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}}, // flag: one character
        {"\r\n", {"\r\n"}},
        {"\xE3\x81\x82\xE3\x81\x84", {"\xE3\x81\x82", "\xE3\x81\x84"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(characters(testCase.text), testCase.characters) << testCase.text;
        EXPECT_EQ(characterCount(testCase.text), testCase.characters.size()) << testCase.text;
        EXPECT_EQ(isSingleCharacter(testCase.text), testCase.characters.size() == 1) << testCase.text;
    }
}

TEST(TextScalars, IllFormedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(scalars("a\xFF" "b"), U"a\uFFFDb");
    EXPECT_EQ(scalars("\xE2\x82"), U"\uFFFD"); // truncated sequence
    EXPECT_FALSE(isValidUtf8("a\xFF"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // encoded surrogate
    EXPECT_TRUE(isValidUtf8("\xE2\x8C\x98K"));
    EXPECT_EQ(fromScalars(U"\u2318K"), "\xE2\x8C\x98K");
    EXPECT_EQ(fromScalar(static_cast<char32_t>(0xD800)), "\xEF\xBF\xBD");
    EXPECT_EQ(fromScalar(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
}

TEST(TextProperties, ClassifiesScalars) {
    EXPECT_TRUE(isWhiteSpace(U'\u00A0'));
    EXPECT_TRUE(isWhiteSpace(U'\u2028'));
    EXPECT_TRUE(isWhiteSpace(U'\n'));
    EXPECT_FALSE(isWhiteSpace(U'\u200B')); // zero width space is not white space
    EXPECT_TRUE(isBidiControl(U'\u200F'));
    EXPECT_TRUE(isBidiControl(U'\u2067'));
    EXPECT_TRUE(isBidiControl(U'\u061C'));
    EXPECT_FALSE(isBidiControl(U'a'));
    EXPECT_TRUE(isLetter(U'\u00DF'));
    EXPECT_TRUE(isUppercaseLetter(U'K'));
    EXPECT_TRUE(isLowercaseLetter(U'k'));
    EXPECT_TRUE(isDecimalDigit(U'\u0663')); // Arabic-Indic three
    EXPECT_FALSE(isDecimalDigit(U'\u00B2'));
    EXPECT_TRUE(isVisibleTextScalar(U'a'));
    EXPECT_TRUE(isVisibleTextScalar(U' '));
    EXPECT_FALSE(isVisibleTextScalar(U'\x1B'));
    EXPECT_FALSE(isVisibleTextScalar(U'\u200E'));  // format
    EXPECT_FALSE(isVisibleTextScalar(U'\uE000'));  // private use
    EXPECT_FALSE(isVisibleTextScalar(U'\U000E0080')); // unassigned
}

TEST(TextCase, MapsWithoutLocale) {
    EXPECT_EQ(uppercased("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(lowercased("I"), "i"); // never the Turkish dotless i
    EXPECT_EQ(uppercased("i"), "I");
    EXPECT_EQ(lowercased("@AZ[`az{"), "@az[`az{"); // the letters' neighbours stay as they are
    EXPECT_EQ(uppercased("@AZ[`az{"), "@AZ[`AZ{");
    EXPECT_EQ(lowercased("\xC3\x84" "B"), "\xC3\xA4" "b");
    EXPECT_EQ(caseFolded("\xC3\x9F"), "ss");
    EXPECT_TRUE(equalsIgnoringCase("RE:", "re:"));
    EXPECT_TRUE(equalsIgnoringCase("Stra\xC3\x9F" "e", "STRASSE"));
    EXPECT_FALSE(equalsIgnoringCase("Re:", "Re"));
}

TEST(TextCase, PrefixComparesWholeCharacters) {
    const struct {
        std::string text;
        std::string prefix;
        bool expected;
    } cases[] = {
        {"re: lunch", "Re:", true},  {"RE: lunch", "Re:", true}, {"Re", "Re:", false},
        {"", "Re:", false},          {"anything", "", true},     {"AW: x", "Aw:", true},
        {"e\xCC\x81t\xC3\xA9", "e", false}, // the first character is é, not e
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(hasPrefixIgnoringCase(testCase.text, testCase.prefix), testCase.expected)
            << testCase.text << " / " << testCase.prefix;
    }
}

TEST(TextTrimming, TrimsTheRightScalars) {
    EXPECT_EQ(trimmingWhiteSpace("\n\u00A0 a b\t\u2029"), "a b");
    EXPECT_EQ(trimmingWhiteSpace("   "), "");
    EXPECT_EQ(trimmingSpacesAndTabs(" \ta b\n \t"), "a b\n");
    EXPECT_EQ(trimmingSpacesAndTabs("\u00A0a\u00A0"), "\u00A0a\u00A0");
    EXPECT_EQ(removingBidiControls("\u200Fab\u202Ac\u2069"), "abc");
}

} // namespace
} // namespace kestrova::text
