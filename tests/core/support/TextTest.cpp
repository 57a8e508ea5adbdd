/*
 * Pins down how UTF-8 text is read, cut, compared, folded and shown, mostly through tables whose
 * rows go to one or more functions. Two units recur: the scalar, which is one code point, and the
 * character, a grapheme cluster that may hold several scalars; many rows are chosen because the
 * two give different answers. Where ill-formed bytes are turned into text, they come out as
 * U+FFFD. The lists of folded characters made in the folding tests are also what the run searches
 * at the end work on.
 */
#include "core/support/Text.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace kestrova::text {
namespace {

// One expected list serves the splitter, the count and the single-character test, so the three
// cannot drift apart. In "a\r\r\nb\n" the first CR stands alone, since another CR follows it,
// while the second pairs with the LF: six bytes, five characters.
TEST(TextCharacters, SplitsByGraphemeCluster) {
    const struct {
        std::string text;
        std::vector<std::string> characters;
    } cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {"e\xCC\x81x", {"e\xCC\x81", "x"}},                                         // e + combining acute
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}}, // flag: one character
        {"\r\n", {"\r\n"}},
        {"a\r\r\nb\n", {"a", "\r", "\r\n", "b", "\n"}},
        {"\xE3\x81\x82\xE3\x81\x84", {"\xE3\x81\x82", "\xE3\x81\x84"}},
        // Accented names split scalar by scalar, unless a scalar joins its neighbour.
        {"Cr\xC3\xA8me", {"C", "r", "\xC3\xA8", "m", "e"}},
        {"\xC3\xBC\xCC\x81x", {"\xC3\xBC\xCC\x81", "x"}},           // ü + combining acute
        {"\xE1\x84\x80\xE1\x85\xA1", {"\xE1\x84\x80\xE1\x85\xA1"}}, // Hangul jamo L + V
        {"\xE0\xA4\x95\xE0\xA4\xBF", {"\xE0\xA4\x95\xE0\xA4\xBF"}}, // ka + vowel sign i
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
         {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"}}, // ZWJ
        {"a\xC2\x85"
         "b",
         {"a", "\xC2\x85", "b"}}, // a control other than CR and LF
        {"a\xFF"
         "b",
         {"a", "\xEF\xBF\xBD", "b"}}, // ill-formed bytes read as U+FFFD
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(characters(testCase.text), testCase.characters) << testCase.text;
        EXPECT_EQ(characterCount(testCase.text), testCase.characters.size()) << testCase.text;
        EXPECT_EQ(isSingleCharacter(testCase.text), testCase.characters.size() == 1) << testCase.text;
    }
}

TEST(TextScalars, IllFormedUtf8BecomesReplacementCharacters) {
    // The literal is cut after \xFF because a hex escape takes in as many hex digits as follow,
    // and b is one. Other literals in these tests are cut for the same reason.
    EXPECT_EQ(scalars("a\xFF"
                      "b"),
              U"a\uFFFDb");
    // Both bytes belong to one unfinished three-byte sequence, so they give one U+FFFD, not one
    // for each byte.
    EXPECT_EQ(scalars("\xE2\x82"), U"\uFFFD"); // truncated sequence
    EXPECT_FALSE(isValidUtf8("a\xFF"));
    // These bytes would decode to U+D800. A surrogate is not a scalar, so the sequence is
    // ill-formed although its byte pattern looks regular.
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // encoded surrogate
    EXPECT_TRUE(isValidUtf8("\xE2\x8C\x98K"));
    EXPECT_EQ(fromScalars(U"\u2318K"), "\xE2\x8C\x98K");
    // Neither value is a scalar: one is a surrogate, the other lies one past U+10FFFF, the last
    // code point. Encoding U+FFFD instead keeps the result valid UTF-8.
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
    // Superscript two has a numeric value but is no decimal digit, unlike the Arabic-Indic three
    // above.
    EXPECT_FALSE(isDecimalDigit(U'\u00B2'));
    EXPECT_TRUE(isVisibleTextScalar(U'a'));
    EXPECT_TRUE(isVisibleTextScalar(U' '));
    EXPECT_FALSE(isVisibleTextScalar(U'\x1B'));
    EXPECT_FALSE(isVisibleTextScalar(U'\u200E'));     // format
    EXPECT_FALSE(isVisibleTextScalar(U'\uE000'));     // private use
    EXPECT_FALSE(isVisibleTextScalar(U'\U000E0080')); // unassigned
}

TEST(TextCase, MapsWithoutLocale) {
    // Uppercasing may change the length: ß becomes SS, so six letters turn into seven. A mapping
    // done in place, scalar for scalar, would fail here.
    EXPECT_EQ(uppercased("stra\xC3\x9F"
                         "e"),
              "STRASSE");
    EXPECT_EQ(lowercased("I"), "i"); // never the Turkish dotless i
    EXPECT_EQ(uppercased("i"), "I");
    // In ASCII, @ and [ lie directly outside A to Z, and ` and { directly outside a to z, so a
    // range one too wide at either end would change one of them.
    EXPECT_EQ(lowercased("@AZ[`az{"), "@az[`az{"); // the letters' neighbours stay as they are
    EXPECT_EQ(uppercased("@AZ[`az{"), "@AZ[`AZ{");
    EXPECT_EQ(lowercased("\xC3\x84"
                         "B"),
              "\xC3\xA4"
              "b");
    EXPECT_EQ(caseFolded("\xC3\x9F"), "ss");
    EXPECT_TRUE(equalsIgnoringCase("RE:", "re:"));
    EXPECT_TRUE(equalsIgnoringCase("Stra\xC3\x9F"
                                   "e",
                                   "STRASSE"));
    EXPECT_FALSE(equalsIgnoringCase("Re:", "Re"));
}

TEST(TextCanonical, ComposedAndDecomposedFormsAreOneText) {
    const std::string composed = "Envoy\xC3\xA9s";    // é as U+00E9
    const std::string decomposed = "Envoye\xCC\x81s"; // e, U+0301
    EXPECT_EQ(canonicallyComposed(decomposed), composed);
    EXPECT_EQ(canonicallyComposed(composed), composed);
    EXPECT_EQ(canonicallyComposed("\xC3"), "\xEF\xBF\xBD"); // ill-formed reads as U+FFFD
    // Several rows need more than a case mapping. Canonical ordering sorts the two marks on a, so
    // their order in the input does not matter, and U+0345 folds to the letter iota, so ᾳ, α +
    // U+0345 and Α + ι all meet in α ι.
    const struct {
        std::string left;
        std::string right;
        bool equal;
    } cases[] = {
        {composed, decomposed, true},
        {"ENVOY\xC3\x89S", decomposed, true},             // É against e + U+0301
        {"a\xCC\xA3\xCC\x81", "a\xCC\x81\xCC\xA3", true}, // marks in either order
        {"\xE1\xBE\xB3", "\xCE\xB1\xCD\x85", true},       // ᾳ against α + U+0345
        {"\xE1\xBE\xB3", "\xCE\x91\xCE\xB9", true},       // folds to α ι
        {composed, "Envoyes", false},
        {"\xC3\x85", "\xE2\x84\xAB", true}, // Å against the Ångström sign
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(equalsIgnoringCase(testCase.left, testCase.right), testCase.equal)
            << testCase.left << " / " << testCase.right;
        EXPECT_EQ(equalsIgnoringCase(testCase.right, testCase.left), testCase.equal);
    }
}

// The last row is why characters are compared: the text's first scalar is a plain e, so a match by
// scalar or byte would accept it as a prefix although the accent belongs to the same character.
TEST(TextCase, PrefixComparesWholeCharacters) {
    const struct {
        std::string text;
        std::string prefix;
        bool expected;
    } cases[] = {
        {"re: lunch", "Re:", true},
        {"RE: lunch", "Re:", true},
        {"Re", "Re:", false},
        {"", "Re:", false},
        {"anything", "", true},
        {"AW: x", "Aw:", true},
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
    // From the end, the tab and the blank go and the line feed stops the trimming, because only
    // spaces and tabs count here; trimmingWhiteSpace would take it as well.
    EXPECT_EQ(trimmingSpacesAndTabs(" \ta b\n \t"), "a b\n");
    EXPECT_EQ(trimmingSpacesAndTabs("\u00A0a\u00A0"), "\u00A0a\u00A0");
    EXPECT_EQ(removingBidiControls("\u200Fab\u202Ac\u2069"), "abc");
}

// Quotes and backslashes in the text are escaped, so the closing quote cannot be mistaken for
// content. The ellipsis stands outside the quotes for the same reason: with a limit of three, six
// scalars give "abc"… and exactly three give no ellipsis.
TEST(TextShownQuoted, NothingReachesTheTerminalAsIs) {
    static const struct {
        std::string_view text;
        std::size_t maxScalars;
        std::string_view expected;
    } cases[] = {
        {"wayland-1", 40, R"("wayland-1")"},
        {"", 40, R"("")"},
        {"a\nb\tc\r", 40, R"("a\nb\tc\r")"},
        {"\x1b[2Jx", 40, R"("\u{1b}[2Jx")"},
        {"say \"hi\" \\", 40, R"("say \"hi\" \\")"},
        // A bidi override would reorder what follows it on the line.
        {"a\u202Eb", 40, R"("a\u{202e}b")"},
        {"Zoë", 40, R"("Zoë")"},
        {"\xff", 40, "\"\uFFFD\""},
        {"abcdef", 3, R"("abc"…)"},
        {"abc", 3, R"("abc")"},
    };
    for (const auto& [text, maxScalars, expected] : cases) {
        EXPECT_EQ(shownQuoted(text, maxScalars), expected) << text;
    }
}

// The two foldings differ in diacritics: matching drops them, the name key keeps them and composes
// them, so half-width ｶﾞ gives カ and ガ. For Α + U+0345 the mark has to go while it is still a
// mark, since case folding would turn it into the letter iota, as it does in the name key.
// Superscript and circled digits show that width is the one compatibility difference folded.
TEST(TextFolding, FoldsCaseDiacriticsAndWidthOnly) {
    const struct {
        std::string text;
        std::string matching;
        std::string nameKey;
    } cases[] = {
        {"Mark AS", "mark as", "mark as"},
        {"\xC3\x89t\xC3\xA9", "ete", "\xC3\xA9t\xC3\xA9"},            // Été
        {"e\xCC\x81", "e", "\xC3\xA9"},                               // combining acute composes
        {"\xEF\xBC\xA5\xEF\xBD\x98", "ex", "ex"},                     // full-width Ｅｘ
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x82\xAB", "\xE3\x82\xAC"}, // half-width ｶﾞ: カ, ガ
        {"Stra\xC3\x9F"
         "e",
         "strasse", "strasse"},
        {"\xC4\xB0", "i", "i\xCC\x87"},                       // İ: its folded dot is a mark too
        {"\xCE\x91\xCD\x85", "\xCE\xB1", "\xCE\xB1\xCE\xB9"}, // Α + ypogegrammeni
        {"\xC2\xB2\xE2\x91\xA0", "\xC2\xB2\xE2\x91\xA0", "\xC2\xB2\xE2\x91\xA0"}, // ² ① stay
        {"\xE2\x84\xAB", "a", "\xC3\xA5"},                                        // Ångström sign
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(matchingFolded(testCase.text), testCase.matching) << testCase.text;
        EXPECT_EQ(nameKeyFolded(testCase.text), testCase.nameKey) << testCase.text;
    }
}

TEST(TextFolding, FoldsEachCharacterAlone) {
    EXPECT_EQ(matchingFoldedCharacters("A\r\nb"), (std::vector<std::string>{"a", "\r\n", "b"}));
    // The list keeps one element for each character of the input, whatever folding does to its
    // length: ß stays one element, "ss". The skin tone modifier is not a diacritic and survives.
    EXPECT_EQ(matchingFoldedCharacters("\xC3\x9F"
                                       "E\xCC\x81\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"),
              (std::vector<std::string>{"ss", "e", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"})); // ß É 👍🏽
    EXPECT_TRUE(matchingFoldedCharacters("").empty());
}

// A character of several scalars is classed as a whole, so e with a combining acute is still a
// lowercase letter. Number is wider than decimal digit, as ½ shows, and empty text belongs to no
// class.
TEST(TextClasses, ClassifyWholeCharacters) {
    const struct {
        std::string character;
        bool letter, number, lowercase, uppercase;
    } cases[] = {
        {"a", true, false, true, false},
        {"K", true, false, false, true},
        {"e\xCC\x81", true, false, true, false},     // é as two scalars
        {"E\xCC\x81", true, false, false, true},     // É as two scalars
        {"\xC3\x9F", true, false, true, false},      // ß
        {"\xE3\x81\x82", true, false, false, false}, // あ has no case
        {"7", false, true, false, false},
        {"\xC2\xBD", false, true, false, false}, // ½
        {"\xD9\xA3", false, true, false, false}, // Arabic-Indic three
        {"-", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(isLetterCharacter(testCase.character), testCase.letter) << testCase.character;
        EXPECT_EQ(isNumberCharacter(testCase.character), testCase.number) << testCase.character;
        EXPECT_EQ(isLowercaseCharacter(testCase.character), testCase.lowercase) << testCase.character;
        EXPECT_EQ(isUppercaseCharacter(testCase.character), testCase.uppercase) << testCase.character;
    }
}

TEST(TextClasses, WhiteSpaceCharactersGoByTheirFirstScalar) {
    EXPECT_TRUE(isWhiteSpaceCharacter("\r\n"));
    EXPECT_TRUE(isWhiteSpaceCharacter(" \xCC\x81"));     // a blank carrying a combining accent
    EXPECT_FALSE(isWhiteSpaceCharacter("\xE2\x80\x8B")); // zero width space
    // The blank before x goes together with its accent, because whole characters are removed;
    // taking out the blank alone would leave the accent to join the i.
    EXPECT_EQ(removingWhiteSpaceCharacters(" g\u3000i\r\n \xCC\x81x\t"), "gix");
}

TEST(TextFoldedRuns, FindRunsOfWholeCharacters) {
    // Positions count characters: é is 3, the S is 5, ß is 9 and the second c is 12. There are 15
    // in all, so 15 is the end and 16 is already past it.
    const std::vector<std::string> text = matchingFoldedCharacters("Caf\xC3\xA9 Stra\xC3\x9F"
                                                                   "e caf"); // Café Straße caf
    const struct {
        std::string run;
        std::size_t from;
        std::optional<std::size_t> first;
    } cases[] = {
        {"CAFE", 0, 0},
        {"caf", 1, 12},
        {"\xC3\xA9 s", 0, 3},
        {"ss", 0, std::nullopt}, // ß folds to ss but stays one character
        {"\xC3\x9F"
         "e",
         0, 9},
        {"cafes", 0, std::nullopt},
        {"", 4, 4},
        {"", 16, std::nullopt},
        {"caf", 99, std::nullopt},
    };
    for (const auto& testCase : cases) {
        const std::vector<std::string> run = matchingFoldedCharacters(testCase.run);
        // The run is folded and split like the text, then compared element by element. "ss"
        // becomes two elements and cannot match the single "ss" of ß, while "ße" folds to "ss",
        // "e" and is found at 9. An empty run is found where the search starts, if that is within
        // the text.
        EXPECT_EQ(firstFoldedRun(text, run, testCase.from), testCase.first) << testCase.run;
    }
    EXPECT_TRUE(hasFoldedRunAt(text, matchingFoldedCharacters("STRA"), 5));
    EXPECT_FALSE(hasFoldedRunAt(text, matchingFoldedCharacters("STRA"), 4));
    // Three characters are left at 12 and the run has four, so the answer must be false without
    // reading past the end.
    EXPECT_FALSE(hasFoldedRunAt(text, matchingFoldedCharacters("cafx"), 12));
}

} // namespace
} // namespace kestrova::text
