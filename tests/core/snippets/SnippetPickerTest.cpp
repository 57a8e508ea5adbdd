/*
 * Checks how a picker built from a snippet library, recent ids and a locale turns a query into
 * rows. The static quality and excerpt functions are tested on their own first, then through
 * rows(), where a name match ranks by quality and a body match brings an excerpt. Without a query
 * the rows start with recent snippets and go on in name order. The last test covers which snippets
 * are offered at all, and expects the library's own search to leave out the same ones.
 */
#include "core/snippets/SnippetPicker.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Quality = SnippetPicker::Quality;

const icu::Locale english("en_US");

// The default body "Hello" keeps a snippet insertable, since blank bodies are not offered. It also
// takes part in body search, so a query found in "Hello" would add rows for snippets that rely on
// the default.
Snippet pickerSnippet(std::string id, std::string name, std::string body = "Hello") {
    return Snippet{.id = std::move(id),
                   .name = std::move(name),
                   .subject = "",
                   .body = std::move(body),
                   .created = 0,
                   .stamp = {}};
}

// Flattens rows to text so that one comparison covers order, section and name: a row for Bravo in
// the recent section reads "recent Bravo", elsewhere just "Bravo".
std::vector<std::string> names(const std::vector<SnippetRow>& rows) {
    std::vector<std::string> result;
    for (const SnippetRow& row : rows) {
        result.push_back((row.section == SnippetSection::recent ? "recent " : "") + row.snippet.name);
    }
    return result;
}

TEST(SnippetPicker, QualityOfANameMatch) {
    struct Case {
        const char* query;
        const char* name;
        Quality expected;
    };
    // A word also starts at a capital or a digit inside a run of letters, as in "QuickUpdate" and
    // "Invoice2". The letters quality covers the rest, whether scattered ("mn" in "Meeting notes")
    // or adjacent but starting inside a word ("eting", "m up"). Blanks around the query, case,
    // accents and full-width forms make no difference.
    const std::vector<Case> cases{
        {"t", "Thanks", Quality::prefix},
        {"no", "Nonsense", Quality::prefix},
        {"no", "Meeting notes", Quality::wordStart},
        {"upd", "QuickUpdate", Quality::wordStart},
        {"2", "Invoice2", Quality::wordStart},
        {"mn", "Meeting notes", Quality::letters},
        {"eting", "Meeting notes", Quality::letters},
        {" \tTEAM ", "team update", Quality::prefix},
        {"m up", "Team update", Quality::letters},
        {"team up", "Team update", Quality::prefix},
        {"\u00c9CL", "eclair", Quality::prefix},
        {"\uFF54\uFF45", "Team", Quality::prefix},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SnippetPicker::quality(test.query, test.name), test.expected)
            << test.query << " in " << test.name;
    }
}

TEST(SnippetPicker, RanksPrefixThenWordStartThenLettersThenBody) {
    const SnippetLibrary library{{
        pickerSnippet("1", "Meeting notes"),
        pickerSnippet("2", "Thanks"),
        pickerSnippet("3", "Team update"),
        pickerSnippet("4", "Invoice", "Please pay by Friday."),
        pickerSnippet("5", "Reminder", "The invoice is due at the end of the month."),
        pickerSnippet("6", "Follow-up"),
    }};
    // Snippet 2, "Thanks", is recent, yet "Team update" still comes before it below: being recent
    // gives no lead once there is a query.
    const SnippetPicker picker(library, {"2"}, english);
    const std::vector<SnippetRow> rows = picker.rows("t");
    EXPECT_EQ(names(rows), (std::vector<std::string>{"Team update", "Thanks", "Meeting notes", "Reminder"}))
        << "equal prefix scores keep name order; a body match comes last";
    EXPECT_EQ(rows[0].highlights, std::vector<int>{0});
    // The t of "Meeting" at index 3 is marked, not the later one in "notes".
    EXPECT_EQ(rows[2].highlights, std::vector<int>{3});

    // "Invoice" has n and later o, which is enough for a name. The body of "Reminder" has the same
    // letters in "invoice" but never "no" side by side, so it gives no row: a body must contain
    // the query as a whole.
    EXPECT_EQ(names(picker.rows("no")), (std::vector<std::string>{"Meeting notes", "Invoice"}))
        << "a word start before letters";
    // "up" starts at index 5 in "Team update" and at index 7 in "Follow-up", where the hyphen
    // begins a new word.
    EXPECT_EQ(names(picker.rows("up")), (std::vector<std::string>{"Team update", "Follow-up"}))
        << "both word starts; the earlier start scores higher";
    const std::vector<SnippetRow> invoice = picker.rows("invoice");
    // Stops the test when a row is missing, because the lines below index both.
    ASSERT_EQ(names(invoice), (std::vector<std::string>{"Invoice", "Reminder"}));
    EXPECT_EQ(invoice[0].excerpt, std::nullopt) << "a name match shows no excerpt";
    EXPECT_TRUE(invoice[1].highlights.empty());
    // The match has only "The " before it, so nothing is cut there. The 30 characters kept after
    // it end at "mont", and an ellipsis stands for the rest.
    EXPECT_EQ(invoice[1].excerpt, "The invoice is due at the end of the mont\u2026");
    for (const SnippetRow& row : rows) {
        EXPECT_EQ(row.section, SnippetSection::snippets) << "searching has no Recent section";
    }
    EXPECT_TRUE(picker.rows("zzz").empty());
}

TEST(SnippetPicker, ExcerptsAroundTheFirstOccurrence) {
    const std::string thirty(30, 'a');
    struct Case {
        const char* name;
        std::string query;
        std::string body;
        std::optional<std::string> expected;
    };
    // An excerpt keeps up to 30 characters on either side of the match and puts an ellipsis where
    // something was cut. In "first occurrence" the blank after "in" counts, which leaves room for
    // 29 letters. In "combined characters count once" 31 characters precede the x: the body's own
    // ellipsis is cut and an equal one takes its place, while counting the accent separately would
    // also lose an e. A "\r\n" becomes one blank here, unlike in SnippetRules::oneLine, which
    // gives two.
    const std::vector<Case> cases{
        {"whole body", "invoice", "See the invoice.", "See the invoice."},
        {"cut at both ends", "invoice", "x" + thirty + "invoice" + thirty + "y",
         "\u2026" + thirty + "invoice" + thirty + "\u2026"},
        {"exactly 30 either side", "invoice", thirty + "invoice" + thirty, thirty + "invoice" + thirty},
        {"first occurrence", "in", "in " + thirty + thirty + " in", "in " + std::string(29, 'a') + "\u2026"},
        {"case, accents and width", "RESUME", "My r\u00e9sum\u00e9", "My r\u00e9sum\u00e9"},
        {"blanks of the query trimmed", "  due ", "Payment due", "Payment due"},
        {"line breaks become blanks, ends trimmed", "b", "\n  a\r\nb\nc  \n", "a b c"},
        {"characters, not bytes", "x", std::string(10, 'e') + "\U0001F600\u00e9x",
         std::string(10, 'e') + "\U0001F600\u00e9x"},
        {"combined characters count once", "x", "\u2026" + std::string(29, 'e') + "e\u0301x",
         "\u2026" + std::string(29, 'e') + "e\u0301x"},
        {"missing", "invoice", "Nothing here", std::nullopt},
        {"blank query", " \t", "Anything", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SnippetPicker::excerpt(test.query, test.body), test.expected) << test.name;
    }
}

TEST(SnippetPicker, RecentSnippetsComeFirstWithoutAQuery) {
    // Echo has a body of blanks, so it is missing from the expected lists even where its id is
    // recent.
    const SnippetLibrary library{{
        pickerSnippet("a", "Alpha"),
        pickerSnippet("b", "Bravo"),
        pickerSnippet("c", "Charlie"),
        pickerSnippet("d", "Delta"),
        pickerSnippet("e", "Echo", " \n "),
    }};
    struct Case {
        const char* name;
        std::vector<std::string> recent;
        std::vector<std::string> expected;
    };
    // In the second case x is not in the library, the second b is a repeat and e is blank, so d
    // still gets the third recent place. A snippet shown as recent is not listed again below, and
    // a fourth recent id, like a in the last case, falls back to its place by name.
    const std::vector<Case> cases{
        {"none", {}, {"Alpha", "Bravo", "Charlie", "Delta"}},
        {"repeats and vanished ids use no place",
         {"b", "a", "x", "b", "e", "d"},
         {"recent Bravo", "recent Alpha", "recent Delta", "Charlie"}},
        {"three at most", {"d", "c", "b", "a"}, {"recent Delta", "recent Charlie", "recent Bravo", "Alpha"}},
    };
    for (const Case& test : cases) {
        const SnippetPicker picker(library, test.recent, english);
        EXPECT_EQ(names(picker.rows("")), test.expected) << test.name;
        // A query of blanks and line breaks counts as no query.
        EXPECT_EQ(names(picker.rows(" \n")), test.expected) << test.name;
    }
}

TEST(SnippetPicker, OffersOnlyInsertableSnippets) {
    const SnippetLibrary blankOnly{{pickerSnippet("a", "Blank", " \t\n"), pickerSnippet("b", "Empty", "")}};
    EXPECT_TRUE(SnippetPicker(blankOnly, {}, english).isEmpty());

    // Two of the four are offered. "Zulu" has text besides its cursor marks, while "Blank" has
    // none and the body of "Huge", at 20001 characters, is too long.
    const SnippetLibrary library{{
        pickerSnippet("a", "Zulu", "{cursor}{cursor} ok"),
        pickerSnippet("b", "Blank", "   "),
        pickerSnippet("c", "Huge", std::string(20001, 'h')),
        pickerSnippet("d", "alpha", "text"),
    }};
    const SnippetPicker picker(library, {"b"}, english);
    EXPECT_FALSE(picker.isEmpty());
    // Name order ignores case: "alpha" precedes "Zulu", although a capital Z sorts before a small
    // a by byte value.
    EXPECT_EQ(picker.snippets(), (std::vector<Snippet>{library.snippets[3], library.snippets[0]}));
    // The recent ids are handed back as given, even though b is not offered and therefore gets no
    // row below.
    EXPECT_EQ(picker.recent(), std::vector<std::string>{"b"});
    EXPECT_EQ(names(picker.rows("")), (std::vector<std::string>{"alpha", "Zulu"}));

    EXPECT_EQ(library.search("hhh", english), std::vector<Snippet>{}) << "the huge body is never searched";
    EXPECT_EQ(library.search("ok", english), std::vector<Snippet>{library.snippets[0]});
    // A blank query in the library's search returns all insertable snippets in name order rather
    // than nothing.
    EXPECT_EQ(library.search(" ", english), (std::vector<Snippet>{library.snippets[3], library.snippets[0]}));
}

} // namespace
} // namespace kestrova
