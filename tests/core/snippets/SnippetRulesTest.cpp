/*
 * Checks the rules for snippet names. oneLine() makes a text fit on one line, nameKey() turns a
 * name into the key by which two names clash, and freeName() uses a set of such keys to find a
 * name that is not taken and is at most 60 characters long.
 */
#include "core/snippets/SnippetRules.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using SnippetRules::freeName;
using SnippetRules::nameKey;
using SnippetRules::oneLine;

TEST(SnippetRules, OneLineTurnsEveryLineBreakIntoABlankAndTrimsOnlyTheEnds) {
    // Each break character gives its own blank, so "\r\n" becomes two. Blanks and tabs inside the
    // text stay as they are, while the ends lose Unicode blanks too, such as the no-break space
    // U+00A0 and the ideographic space U+3000.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain", "plain"},
        {"a\nb", "a b"},
        {"a\r\nb", "a  b"},
        {"a\n\nb", "a  b"},
        {"a\u000Bb\u000Cc\u0085d\u2028e\u2029f", "a b c d e f"},
        {"inner   runs\tstay", "inner   runs\tstay"},
        {" \t\u00A0\u3000 a \u2003", "a"},
        {"\n a \n", "a"},
        {" \n \r\n ", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(oneLine(text), expected) << text;
    }
}

TEST(SnippetRules, NamesClashByCaseAndWidthButNotByDiacritics) {
    EXPECT_EQ(nameKey("CAFE"), nameKey("cafe"));
    EXPECT_EQ(nameKey("\uFF23\uFF21\uFF26\uFF25"), nameKey("cafe")) << "full-width letters";
    // The key is built from the one-line, trimmed form, so names that differ only in a line break
    // or outer blanks clash.
    EXPECT_EQ(nameKey(" Two\nlines "), nameKey("two lines"));
    EXPECT_NE(nameKey("Caf\u00e9"), nameKey("cafe"));
    EXPECT_NE(nameKey("R\u00e9sum\u00e9"), nameKey("Resume"));
}

TEST(SnippetRules, FreeNameAddsTheFirstFreeNumberAndKeepsTheNameShort) {
    const std::string sixty(60, 'x');
    const std::string seventy(70, 'y');
    // Takes the 60-character name itself and its numbers 2 to 9, so that 10 is the first free one
    // and the number needs a second digit.
    const std::set<std::string> twoToNine{nameKey(sixty),
                                          nameKey(sixty.substr(0, 58) + " 2"),
                                          nameKey(sixty.substr(0, 58) + " 3"),
                                          nameKey(sixty.substr(0, 58) + " 4"),
                                          nameKey(sixty.substr(0, 58) + " 5"),
                                          nameKey(sixty.substr(0, 58) + " 6"),
                                          nameKey(sixty.substr(0, 58) + " 7"),
                                          nameKey(sixty.substr(0, 58) + " 8"),
                                          nameKey(sixty.substr(0, 58) + " 9")};
    struct Case {
        const char* name;
        std::string wanted;
        // Holds keys made by nameKey, not names: a plain "Ideas" in here would not stand for the
        // name "Ideas".
        std::set<std::string> taken;
        std::string expected;
    };
    // The number counts towards the limit: 58 characters and " 2" make 60, and " 10" leaves room
    // for 57. A name of 70 characters is shortened and numbered even when nothing is taken. In the
    // last case the cut after 58 characters ends in a blank, which is dropped before " 2" is
    // added, giving 59 characters.
    const std::vector<Case> cases{
        {"free", "Ideas", {}, "Ideas"},
        {"made one line", " Two\nlines ", {}, "Two lines"},
        {"taken in other case", "New Snippet", {nameKey("new snippet")}, "New Snippet 2"},
        {"numbers are not counted up", "Ideas 2", {nameKey("Ideas 2")}, "Ideas 2 2"},
        {"next free number", "Ideas", {nameKey("Ideas"), nameKey("Ideas 2")}, "Ideas 3"},
        {"too long even when free", seventy, {}, seventy.substr(0, 58) + " 2"},
        {"60 characters fit", sixty, {}, sixty},
        {"taken at 60 characters", sixty, {nameKey(sixty)}, sixty.substr(0, 58) + " 2"},
        {"two digits cut one more", sixty, twoToNine, sixty.substr(0, 57) + " 10"},
        {"empty base has no leading blank", " \n ", {}, "2"},
        {"no blank left before the number",
         std::string(57, 'z') + " abc",
         {nameKey(std::string(57, 'z') + " abc")},
         std::string(57, 'z') + " 2"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(freeName(test.wanted, test.taken), test.expected) << test.name;
    }
}

} // namespace
} // namespace kestrova
