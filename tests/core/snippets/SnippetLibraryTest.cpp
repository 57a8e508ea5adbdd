/*
 * Exercises the user's list of snippets: adding, copying, renaming, editing, deleting, sorting and
 * reading it from a property list, plus the problems reported for names, bodies and subjects.
 * Edits find their snippet by id and bring a SyncStamp, which is written only when the stored
 * content changes. Items start with the stamp before and are edited with nowStamp, so the stamp
 * found afterwards tells whether an edit was stored. Some problems block an edit, while others are
 * reported although the text is stored.
 */
#include "core/snippets/SnippetLibrary.hpp"

#include "support/core/support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

const SyncStamp before{100, "MAC"};
const SyncStamp nowStamp{200, "MAC"};

// The creation time 50 differs from the times in both stamps, so a copied creation time could not
// be mistaken for one taken from a stamp.
Snippet snippet(std::string id, std::string name, std::string body = "Hello", std::string subject = "") {
    return Snippet{.id = std::move(id),
                   .name = std::move(name),
                   .subject = std::move(subject),
                   .body = std::move(body),
                   .created = 50,
                   .stamp = before};
}

std::vector<std::string> names(const std::vector<Snippet>& snippets) {
    std::vector<std::string> result;
    for (const Snippet& each : snippets) {
        result.push_back(each.name);
    }
    return result;
}

// Numbering starts at 2 and fills holes: once B is deleted, "New Snippet 2" is free again and goes
// to D, although "New Snippet 3" exists. The new item still goes to the end of the list.
TEST(SnippetLibrary, AddTakesTheFirstFreeNewName) {
    SnippetLibrary library;
    EXPECT_EQ(library.add("A", nowStamp).name, "New Snippet");
    EXPECT_EQ(library.add("B", nowStamp).name, "New Snippet 2");
    EXPECT_EQ(library.add("C", nowStamp).name, "New Snippet 3");
    ASSERT_TRUE(library.deleteItem("B"));
    const Snippet added = library.add("D", nowStamp);
    // The creation time 200 comes from the stamp passed to add.
    EXPECT_EQ(added, (Snippet{.id = "D",
                              .name = "New Snippet 2",
                              .subject = "",
                              .body = "",
                              .created = 200,
                              .stamp = nowStamp}));
    EXPECT_EQ(names(library.snippets),
              (std::vector<std::string>{"New Snippet", "New Snippet 3", "New Snippet 2"}));

    // Names are compared without regard to case, so the lower-case name already blocks "New
    // Snippet".
    SnippetLibrary lowerCase{{snippet("X", "new snippet")}};
    EXPECT_EQ(lowerCase.add("Y", nowStamp).name, "New Snippet 2");
}

TEST(SnippetLibrary, PutDeleteAndDuplicate) {
    SnippetLibrary library{{snippet("A", "Ideas 2", "Body", "Subject"), snippet("B", "Other")}};
    // put replaces the item with the same id in its place, so A stays first; an unknown id such as
    // C is appended.
    library.put(snippet("A", "Renamed"));
    library.put(snippet("C", "Third"));
    EXPECT_EQ(names(library.snippets), (std::vector<std::string>{"Renamed", "Other", "Third"}));

    EXPECT_EQ(library.deleteItem("B"), snippet("B", "Other"));
    EXPECT_EQ(library.deleteItem("B"), std::nullopt);
    EXPECT_EQ(library.duplicate("missing", "Z", nowStamp), std::nullopt);
    EXPECT_EQ(library.snippets.size(), 2u);

    library.put(snippet("A", "Ideas 2", "Body", "Subject"));
    // The copy's number is appended to the full name, giving "Ideas 2 2", and the 2 already there
    // is not counted up. Id, creation time and stamp are new, and the original stays as it was.
    const std::optional<Snippet> copy = library.duplicate("A", "D", nowStamp);
    const Snippet expected{.id = "D",
                           .name = "Ideas 2 2",
                           .subject = "Subject",
                           .body = "Body",
                           .created = 200,
                           .stamp = nowStamp};
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(library.snippets.back(), expected);
    EXPECT_EQ(*library.find("A"), snippet("A", "Ideas 2", "Body", "Subject"));
}

TEST(SnippetLibrary, RenameChecksTheCleanedName) {
    const std::string sixty(60, 'n');
    struct Case {
        const char* name;
        std::string wanted;
        std::optional<SnippetProblem> problem;
        std::string stored;
    };
    // Names are cleaned before they are checked: line breaks become blanks and the ends are
    // trimmed, so 60 characters plus trailing blanks still fit. Case and character width do not
    // tell names apart, but accents do. A refused name leaves the old name and stamp in place.
    const std::vector<Case> cases{
        {"line break becomes a blank", "Two\nlines", std::nullopt, "Two lines"},
        {"only blanks and breaks", " \n\t ", SnippetProblem::nameEmpty, "Mine"},
        {"61 characters", sixty + "n", SnippetProblem::nameTooLong, "Mine"},
        {"60 characters and trailing blanks", sixty + "   ", std::nullopt, sixty},
        {"clash by case", "CAFE", SnippetProblem::nameTaken, "Mine"},
        {"clash by width", "\uFF43\uFF41\uFF46\uFF45", SnippetProblem::nameTaken, "Mine"},
        {"accents make another name", "Caf\u00e9", std::nullopt, "Caf\u00e9"},
        {"own name in other case", "MINE", std::nullopt, "MINE"},
    };
    for (const Case& test : cases) {
        SnippetLibrary library{{snippet("A", "Mine"), snippet("B", "cafe")}};
        EXPECT_EQ(library.rename("A", test.wanted, nowStamp), test.problem) << test.name;
        EXPECT_EQ(library.find("A")->name, test.stored) << test.name;
        EXPECT_EQ(library.find("A")->stamp, test.problem ? before : nowStamp) << test.name;
        // The id passed along exempts the snippet's own name. Without that, a name just stored by
        // rename would be reported as taken.
        EXPECT_EQ(library.nameProblem(test.wanted, "A"), test.problem) << test.name;
    }
}

// Name and subject are compared after cleaning, so " Mine " and "Subject\n" equal what is stored
// and the stamp stays.
TEST(SnippetLibrary, EditsThatChangeNothingKeepTheStamp) {
    SnippetLibrary library{{snippet("A", "Mine", "Body", "Subject")}};
    EXPECT_EQ(library.rename("A", " Mine ", nowStamp), std::nullopt);
    EXPECT_EQ(library.setBody("A", "Body", nowStamp), std::nullopt);
    EXPECT_EQ(library.setSubject("A", "Subject\n", nowStamp), std::nullopt);
    EXPECT_EQ(library.find("A")->stamp, before);

    const SnippetLibrary unchanged = library;
    // An unknown id gives std::nullopt just as a successful edit does, so callers cannot tell the
    // two apart by the result.
    EXPECT_EQ(library.rename("missing", "Other", nowStamp), std::nullopt);
    EXPECT_EQ(library.setBody("missing", "Other", nowStamp), std::nullopt);
    EXPECT_EQ(library, unchanged);
}

TEST(SnippetLibrary, SetBodyAndSubjectStoreAndReport) {
    const std::string limit(20000, 'b');
    struct Case {
        const char* name;
        std::string body;
        std::optional<SnippetProblem> problem;
        bool stored;
    };
    // Only an overlong body is refused; a blank one or one with several cursors is stored and
    // reported. Length counts characters as the reader sees them, so a combining mark after the
    // 20,000th adds none. Unlike names, bodies are kept untrimmed.
    const std::vector<Case> cases{
        {"exactly 20,000 characters", limit, std::nullopt, true},
        {"20,000 characters and a combining mark", limit + "\u0301", std::nullopt, true},
        {"one character more", limit + "b", SnippetProblem::bodyTooLong, false},
        {"two cursors", "a{cursor}b{cursor}", SnippetProblem::severalCursors, true},
        {"blank", " \n\t", SnippetProblem::bodyEmpty, true},
        {"untrimmed", "  text\n", std::nullopt, true},
    };
    for (const Case& test : cases) {
        SnippetLibrary library{{snippet("A", "Mine")}};
        EXPECT_EQ(library.setBody("A", test.body, nowStamp), test.problem) << test.name;
        EXPECT_EQ(library.find("A")->body, test.stored ? test.body : "Hello") << test.name;
        EXPECT_EQ(library.find("A")->stamp, test.stored ? nowStamp : before) << test.name;
    }

    SnippetLibrary library{{snippet("A", "Mine")}};
    // The subject is stored with its line break turned into a blank, even though the cursor in it
    // is reported.
    EXPECT_EQ(library.setSubject("A", "Re {cursor}\nnext", nowStamp), SnippetProblem::cursorInSubject);
    EXPECT_EQ(library.find("A")->subject, "Re {cursor} next");
    EXPECT_EQ(library.find("A")->stamp, nowStamp);
}

TEST(SnippetLibrary, ProblemsComeErrorsFirst) {
    const std::string tooLong(20001, 'b');
    SnippetLibrary library{{snippet("A", "Taken")}};
    struct Case {
        Snippet snippet;
        std::vector<SnippetProblem> expected;
    };
    // Errors come before warnings, and within each group the order is name, body, subject. The
    // last case shares id and name with the stored snippet, which does not count as a clash.
    const std::vector<Case> cases{
        {snippet("B", "Fine"), {}},
        {snippet("B", "", tooLong, "{cursor}"),
         {SnippetProblem::nameEmpty, SnippetProblem::bodyTooLong, SnippetProblem::cursorInSubject}},
        {snippet("B", "taken", "{cursor}{cursor}", "{cursor}"),
         {SnippetProblem::nameTaken, SnippetProblem::severalCursors, SnippetProblem::cursorInSubject}},
        {snippet("B", std::string(61, 'n'), "  "), {SnippetProblem::nameTooLong, SnippetProblem::bodyEmpty}},
        {snippet("A", "Taken", "  {cursor}{cursor}"), {SnippetProblem::severalCursors}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(library.problems(test.snippet), test.expected) << test.snippet.name;
    }
    // canInsert judges only the body: an empty name and two cursors do not matter, while a blank
    // or overlong body refuses. Being static, it could not check for taken names anyway.
    EXPECT_TRUE(SnippetLibrary::canInsert(snippet("B", "", "{cursor}{cursor}")));
    EXPECT_FALSE(SnippetLibrary::canInsert(snippet("B", "Fine", " \n ")));
    EXPECT_FALSE(SnippetLibrary::canInsert(snippet("B", "Fine", tooLong)));
}

TEST(SnippetLibrary, SortsByLocalizedNameThenId) {
    // Digits compare as numbers, so "Item 2" comes before "item 10". Accents count but case does
    // not, which makes "same" and "Same" equal; their ids then decide, and 6 goes before 7
    // although it is listed later.
    const SnippetLibrary library{{
        snippet("1", "item 10"),
        snippet("2", "Item 2"),
        snippet("3", "Zebra"),
        snippet("4", "\u00c9clair"),
        snippet("5", "eclair"),
        snippet("7", "same"),
        snippet("6", "Same"),
        snippet("8", "apple"),
        snippet("9", "item 1"),
    }};
    EXPECT_EQ(names(library.sorted(icu::Locale("en_US"))),
              (std::vector<std::string>{"apple", "eclair", "\u00c9clair", "item 1", "Item 2", "item 10",
                                        "Same", "same", "Zebra"}));
    const SnippetLibrary swedish{{snippet("1", "\u00f6l"), snippet("2", "zon")}};
    // Swedish places this letter after z, so the order depends on the locale passed in.
    EXPECT_EQ(names(swedish.sorted(icu::Locale("sv_SE"))), (std::vector<std::string>{"zon", "\u00f6l"}));
}

TEST(SnippetLibrary, ReadsAnArrayOfSnippets) {
    const SnippetLibrary library{{snippet("A", "One"), snippet("B", "Two"), snippet("A", "Again")}};
    EXPECT_EQ(SnippetLibrary::fromPropertyList(library.propertyList()), library) << "duplicate ids are kept";

    // Entries that are no usable snippet, here a text and an empty dictionary, are skipped, and
    // the others keep their order.
    PropertyList::Array mixed{snippet("A", "One").propertyList(), "junk", PropertyList::Dictionary{},
                              snippet("B", "Two").propertyList()};
    EXPECT_EQ(SnippetLibrary::fromPropertyList(mixed),
              (SnippetLibrary{{snippet("A", "One"), snippet("B", "Two")}}));
    // A lone snippet dictionary is not treated as a list of one; anything but an array reads as an
    // empty library.
    EXPECT_EQ(SnippetLibrary::fromPropertyList(snippet("A", "One").propertyList()), SnippetLibrary{});
}

TEST(SnippetProblem, MessagesAndWarnings) {
    const icu::Locale english("en_US");
    EXPECT_EQ(message(SnippetProblem::nameTooLong, english), "Names can be up to 60 characters.");
    EXPECT_EQ(message(SnippetProblem::bodyTooLong, english), "Snippets can be up to 20,000 characters.");
    // The locale changes only the digit grouping; the sentence itself stays English.
    EXPECT_EQ(message(SnippetProblem::bodyTooLong, icu::Locale("de_DE")),
              "Snippets can be up to 20.000 characters.");
    EXPECT_EQ(message(SnippetProblem::cursorInSubject, english),
              "{cursor} only works in the text, not the subject.");
    // An empty body counts as an error although setBody stores it, so isWarning does not tell
    // whether an edit was kept.
    EXPECT_FALSE(isWarning(SnippetProblem::bodyEmpty));
    EXPECT_TRUE(isWarning(SnippetProblem::severalCursors));
    EXPECT_TRUE(isWarning(SnippetProblem::cursorInSubject));
}

} // namespace
} // namespace kestrova
