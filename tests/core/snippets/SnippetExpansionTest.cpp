/*
 * Follows a snippet from its raw text to what goes into a message. pieces splits a body into text,
 * variables and cursors; plan fills the variables from a ComposeFill, applies dash and quote
 * substitution to the body, and returns the text, a caret offset and an optional subject. The
 * steps in between, such as finding names in address texts and substituting characters, are also
 * tested alone. The date reaches plan as finished text, so only dateText deals with locale and
 * time zone.
 */
#include "core/snippets/SnippetExpansion.hpp"

#include "core/support/Text.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using namespace SnippetExpansion;

// Id and name are fixed because the tests here vary only body and subject. Designated initialisers
// have to follow the order in which Snippet declares its members.
Snippet withBody(std::string body, std::string subject = "") {
    return Snippet{.id = "S",
                   .name = "S",
                   .subject = std::move(subject),
                   .body = std::move(body),
                   .created = 0,
                   .stamp = {}};
}

// The order is recipient, sender, subject: {first_name} draws on the first and {my_name} on the
// second.
const ComposeFill janeWritesToJohn{"John Smith <john@example.com>", "Jane Doe <jane@example.com>", ""};

TEST(SnippetExpansion, MarkersAndTheirLookalikes) {
    EXPECT_EQ(markers(), (std::vector<std::string>{"{cursor}", "{first_name}", "{my_name}", "{date}"}));
    struct Case {
        std::string body;
        std::vector<Piece> expected;
    };
    // Markers match exactly, and whatever fails to match stays in one text piece with its
    // surroundings. Neighbouring markers get no empty text between them. In the last case the
    // combining accent merges with the closing brace into one character, so the marker is no
    // longer found.
    const std::vector<Case> cases{
        {"", {}},
        {"Hi {first_name},", {TextPiece{"Hi "}, VariablePiece{Variable::firstName}, TextPiece{","}}},
        {"{date}{my_name}{cursor}",
         {VariablePiece{Variable::date}, VariablePiece{Variable::myName}, CursorPiece{}}},
        {"{{cursor}", {TextPiece{"{"}, CursorPiece{}}},
        {"{Cursor} {name} {first_name {} { date } {",
         {TextPiece{"{Cursor} {name} {first_name {} { date } {"}}},
        {"{cursor}\u0301 stays text", {TextPiece{"{cursor}\u0301 stays text"}}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(pieces(test.body), test.expected) << test.body;
    }
}

TEST(SnippetExpansion, NamesFromAddressTexts) {
    struct Case {
        std::string text;
        std::optional<std::string> sender;
        std::optional<std::string> firstName;
    };
    // Closed angle bracket parts, outer quotes and lone separators are dropped, and runs of white
    // space shrink to one blank. The first name is the first word without surrounding commas or
    // round brackets: "(Jane) Doe" keeps its brackets as sender but gives "Jane". "()," has
    // nothing left after that, so it yields a sender but no first name.
    const std::vector<Case> cases{
        {"Jane Doe <jane@example.com>", "Jane Doe", "Jane"},
        {"jane@example.com", std::nullopt, std::nullopt},
        {"<jane@example.com>", std::nullopt, std::nullopt},
        {"\"Doe, Jane\" <jane@example.com>", "Doe, Jane", "Doe"},
        {"Jane Doe - Acme Inc. <jane@acme.com>", "Jane Doe Acme Inc.", "Jane"},
        {"Jane \u2014 Acme | Sales", "Jane Acme Sales", "Jane"},
        {"\u201CJane\u201D", "Jane", "Jane"},
        {"'Jane O'Hara'", "Jane O'Hara", "Jane"},
        {"(Jane) Doe", "(Jane) Doe", "Jane"},
        {"<a@b.c> Jane <d@e.f>", "Jane", "Jane"},
        {"Jane <unclosed", "Jane <unclosed", "Jane"},
        {"Jane\u2003Doe\nSmith", "Jane Doe Smith", "Jane"},
        {"\u2014 <x@y.z>", std::nullopt, std::nullopt},
        {"\"\" <x@y.z>", std::nullopt, std::nullopt},
        {"(), <x@y.z>", "(),", std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(nameOfSender(test.text), test.sender) << test.text;
        EXPECT_EQ(firstNameOfRecipient(test.text), test.firstName) << test.text;
    }
}

TEST(SnippetExpansion, SubstitutesDashesAndQuotesLikeMail) {
    // The flags are quotes first, then dashes.
    const Substitutions both{true, true, QuoteStyle::english()};
    struct Case {
        std::string input;
        // A character position across which no dash pair may join. In "a--b" position 2 lies
        // between the dashes and keeps them, while 1 lies before the first and lets them join.
        std::optional<std::size_t> keepApart;
        std::string expected;
    };
    // Dashes pair from the left, so the third of three stays. A quote opens at the start or after
    // a blank, line break, dash, opening bracket or opening quote; after a letter it closes, which
    // also turns "It's" into the right apostrophe.
    const std::vector<Case> cases{
        {"a -- b", std::nullopt, "a \u2014 b"},
        {"---", std::nullopt, "\u2014-"},
        {"a--b", 2, "a--b"},
        {"a--b", 1, "a\u2014b"},
        {"\"Hi,\" she said. It's 'fine'", std::nullopt,
         "\u201CHi,\u201D she said. It\u2019s \u2018fine\u2019"},
        {"--\"x\"", std::nullopt, "\u2014\u201Cx\u201D"},
        {"(\"'x'\")", std::nullopt, "(\u201C\u2018x\u2019\u201D)"},
        {"a\n'b'", std::nullopt, "a\n\u2018b\u2019"},
    };
    for (const Case& test : cases) {
        const Substituted result = substitute(text::characters(test.input), both, test.keepApart);
        std::string joined;
        for (const std::string& character : result.characters) {
            joined += character;
        }
        EXPECT_EQ(joined, test.expected) << test.input;
        EXPECT_EQ(result.indexMap.size(), text::characterCount(test.input) + 1) << test.input;
    }
    const Substituted dashes = substitute(text::characters("a--b"), both, std::nullopt);
    // The map takes each input position, the end included, to its output position. The joined dash
    // is output character 1, so position 2 between the dashes moves behind it to 2, "b" moves from
    // 3 to 2, and the end from 4 to 3.
    EXPECT_EQ(dashes.indexMap, (std::vector<std::size_t>{0, 1, 2, 2, 3}));
    const Substituted off = substitute(text::characters("a--'b'"), Substitutions::off(), std::nullopt);
    EXPECT_EQ(off.indexMap, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));

    const Substitutions guillemets{
        true, false,
        QuoteStyle::userQuotes(std::vector<std::string>{"\u00AB", "\u00BB", "\u2039", "\u203A"})};
    EXPECT_EQ(substitute(text::characters("\"x\""), guillemets, std::nullopt).characters,
              (Characters{"\u00AB", "x", "\u00BB"}));
}

TEST(SnippetExpansion, PlansTextCaretAndSubject) {
    const Substitutions dashes{false, true, QuoteStyle::english()};
    const Substitutions quotes{true, false, QuoteStyle::english()};
    const ComposeFill nobody{std::nullopt, std::nullopt, ""};
    struct Case {
        const char* name;
        std::string body;
        ComposeFill fill;
        Substitutions substitutions;
        std::string text;
        // Counted in UTF-16 units of the finished text, not in bytes or characters: the emoji
        // takes up two, and so does "x" with its combining accent.
        std::size_t caret;
    };
    // The caret goes to the first {cursor}, else to the first variable without a value, else to
    // the end. Substitution sees the joined text without markers, so in "{cursor}" between two
    // quotes the second quote follows an opening one and opens as well. Filled values are curled
    // too, but not searched for markers again. In "a--{cursor}b" the caret moves from 3 to 2 as
    // the dashes join.
    const std::vector<Case> cases{
        {"first name, caret at the end", "Hi {first_name},", janeWritesToJohn, Substitutions::off(),
         "Hi John,", 8},
        {"no recipient leaves a gap", "Hi {first_name},", nobody, Substitutions::off(), "Hi ,", 3},
        {"first cursor wins, none stays", "a{cursor}b{cursor}c", nobody, Substitutions::off(), "abc", 1},
        {"cursor beats a gap", "A {my_name} B {cursor} C", nobody, Substitutions::off(), "A  B  C", 5},
        {"gap at the start", "{my_name} and {date}!", nobody, Substitutions::off(), " and Mar 4, 2026!", 0},
        {"sender's name", "{my_name}{cursor}", janeWritesToJohn, Substitutions::off(), "Jane Doe", 8},
        {"date filled", "On {date}", janeWritesToJohn, Substitutions::off(), "On Mar 4, 2026", 14},
        {"dash pair kept apart by the caret", "a-{cursor}-b", nobody, dashes, "a--b", 2},
        {"dash pair kept apart by a gap", "a-{first_name}-b", nobody, dashes, "a--b", 2},
        {"dash pair joined", "a -- b{cursor}", nobody, dashes, "a \u2014 b", 5},
        {"dash before the caret shifts it", "a--{cursor}b", nobody, dashes, "a\u2014b", 2},
        {"quotes around the caret", "\"{cursor}\"", nobody, quotes, "\u201C\u201C", 1},
        {"quote after text closes", "x\"{cursor}", nobody, quotes, "x\u201D", 2},
        {"curled value", "Dear {first_name}'s", ComposeFill{"O'Neil Smith", std::nullopt, ""}, quotes,
         "Dear O\u2019Neil\u2019s", 13},
        {"emoji before the caret counts two units", "\U0001F600{cursor}!", nobody, Substitutions::off(),
         "\U0001F600!", 2},
        {"a value starting with a combining mark", "x{first_name}{cursor}y",
         ComposeFill{"\u0301Ann", std::nullopt, ""}, Substitutions::off(), "x\u0301Anny", 5},
        {"a marker inside a value stays text", "Hi {first_name}!",
         ComposeFill{"{cursor} Smith <a@b.c>", std::nullopt, ""}, Substitutions::off(), "Hi {cursor}!", 12},
        {"empty body", "", janeWritesToJohn, Substitutions::off(), "", 0},
    };
    for (const Case& test : cases) {
        const InsertPlan planned = plan(withBody(test.body), test.fill, "Mar 4, 2026", test.substitutions);
        EXPECT_EQ(planned.text, test.text) << test.name;
        EXPECT_EQ(planned.caret, test.caret) << test.name;
    }
}

TEST(SnippetExpansion, FillsOnlyAnEmptySubject) {
    struct Case {
        const char* name;
        std::string snippetSubject;
        // std::nullopt means the subject could not be read, and plan then leaves it alone; an
        // empty or blank text may be filled.
        std::optional<std::string> composeSubject;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"expanded and trimmed", "Re {first_name} {cursor}", "", "Re John"},
        {"blank compose subject counts as empty", "Re {first_name}", " \t", "Re John"},
        {"existing subject stays", "Re {first_name}", "Hello", std::nullopt},
        {"unreadable subject stays", "Re {first_name}", std::nullopt, std::nullopt},
        {"nothing to put in", "{cursor}", "", std::nullopt},
        {"made one line", "a\nb {date}", "", "a b Mar 4, 2026"},
        {"no smart substitution", "a -- \"b\"", "", "a -- \"b\""},
        {"missing values are dropped", "{my_name}", "", std::nullopt},
    };
    for (const Case& test : cases) {
        ComposeFill fill = janeWritesToJohn;
        // Without a sender {my_name} has no value, so the last case expands to nothing and no
        // subject is offered.
        fill.from = std::nullopt;
        fill.subject = test.composeSubject;
        const Substitutions on{true, true, QuoteStyle::english()};
        EXPECT_EQ(plan(withBody("x", test.snippetSubject), fill, "Mar 4, 2026", on).subject, test.expected)
            << test.name;
    }
}

TEST(SnippetExpansion, UserQuotesNeedFourSingleCharacters) {
    const QuoteStyle german{"\u201E", "\u201C", "\u201A", "\u2018"};
    EXPECT_EQ(QuoteStyle::userQuotes(std::vector<std::string>{"\u201E", "\u201C", "\u201A", "\u2018"}),
              german);
    // Letter and combining accent are two code points but one character, so the entry is accepted.
    EXPECT_EQ(QuoteStyle::userQuotes(std::vector<std::string>{"e\u0301", "b", "c", "d"}).openDouble,
              "e\u0301");
    // One bad entry or a wrong count rejects the whole list; the good entries are not mixed with
    // the English ones.
    for (const auto& list : std::vector<std::optional<std::vector<std::string>>>{
             std::nullopt,
             std::vector<std::string>{"a", "b", "c"},
             std::vector<std::string>{"a", "b", "c", "d", "e"},
             std::vector<std::string>{"<<", ">>", "<", ">"},
             std::vector<std::string>{"", "b", "c", "d"},
         }) {
        EXPECT_EQ(QuoteStyle::userQuotes(list), QuoteStyle::english());
    }
}

TEST(SnippetExpansion, DateTextIsTheMediumDateInTheGivenZone) {
    // createTimeZone hands ownership to the caller, hence the unique_ptr; getGMT below returns a
    // shared zone that must not be deleted.
    const std::unique_ptr<icu::TimeZone> newYork(icu::TimeZone::createTimeZone("America/New_York"));
    const double marchFifthTwoUtc = 1772676000; // 2026-03-05 02:00 UTC
    // New York is five hours behind UTC on this date, so 02:00 on March 5 is still 21:00 on March
    // 4 there.
    EXPECT_EQ(dateText(marchFifthTwoUtc, icu::Locale("en_US"), *newYork), "Mar 4, 2026");
    EXPECT_EQ(dateText(marchFifthTwoUtc, icu::Locale("en_US"), *icu::TimeZone::getGMT()), "Mar 5, 2026");
    EXPECT_EQ(dateText(marchFifthTwoUtc, icu::Locale("de_DE"), *newYork), "04.03.2026");
}

} // namespace
} // namespace kestrova
