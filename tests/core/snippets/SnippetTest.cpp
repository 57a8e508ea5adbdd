/*
 * Checks how a snippet is written to a property list and read back, and two small questions asked
 * of it: its first line and whether two snippets have the same content. The reading tests start
 * from one good record, change or remove a single key and state either the snippet that must
 * result or that the record is refused. Reading fills in a missing creation time or subject, but
 * does without neither the id, name and body nor the stamp's time and Mac.
 */
#include "core/snippets/Snippet.hpp"

#include "support/core/support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;

// The creation time 10 and the stamp's time 20.5 differ on purpose, so a test can tell which of
// them a value came from.
const Snippet thanks{.id = "S1",
                     .name = "Thanks",
                     .subject = "Re",
                     .body = "Thank you!",
                     .created = 10,
                     .stamp = {20.5, "MAC"}};

const Dictionary stored{{"id", "S1"},      {"name", "Thanks"}, {"subject", "Re"}, {"body", "Thank you!"},
                        {"created", 10.0}, {"at", 20.5},       {"by", "MAC"}};

// An empty optional removes the key, which is how the tests build a record with something missing.
Dictionary storedWith(const std::string& key, std::optional<PropertyList> value) {
    Dictionary changed = stored;
    if (value) {
        changed.insert_or_assign(key, *value);
    } else {
        changed.erase(key);
    }
    return changed;
}

Snippet thanksWith(double created, std::string subject = "Re") {
    Snippet changed = thanks;
    changed.created = created;
    changed.subject = std::move(subject);
    return changed;
}

TEST(Snippet, WritesSevenKeys) {
    EXPECT_EQ(thanks.propertyList(), PropertyList(stored));
    Snippet noSubject = thanks;
    noSubject.subject = "";
    const PropertyList written = noSubject.propertyList();
    // Must hold before the next line, which dereferences the result of find().
    ASSERT_NE(written.find("subject"), nullptr) << "an empty subject is written, not left out";
    EXPECT_EQ(*written.find("subject"), PropertyList(""));
}

TEST(Snippet, ReadsHostileRecords) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Expected for an integer "at" of 20: whole numbers are accepted as times, just like reals.
    Snippet atWhole = thanks;
    atWhole.stamp.at = 20;
    Snippet untidy = thanks;
    // Contains outer blanks, a line break and more than 60 characters, and is expected back
    // unchanged: reading does not apply the name rules.
    untidy.name = "  two\nlines and far more than sixty characters in one single name  ";
    Snippet emptyName = thanks;
    emptyName.name = "";
    struct Case {
        const char* name;
        PropertyList value;
        std::optional<Snippet> expected;
    };
    // An unusable "created" (missing, boolean or infinite) falls back to the stamp's time, 20.5,
    // and an unusable subject becomes empty. "at" has no such fallback, so a boolean, a text, NaN
    // or an infinity there refuses the whole record. An empty name is accepted, but an empty id is
    // not.
    const std::vector<Case> cases{
        {"complete", stored, thanks},
        {"extra keys ignored", storedWith("colour", "red"), thanks},
        {"no created: the stamp's time", storedWith("created", std::nullopt), thanksWith(20.5)},
        {"boolean created", storedWith("created", true), thanksWith(20.5)},
        {"infinite created", storedWith("created", infinity), thanksWith(20.5)},
        {"integer created", storedWith("created", 7), thanksWith(7)},
        {"no subject", storedWith("subject", std::nullopt), thanksWith(10, "")},
        {"subject that is no string", storedWith("subject", 3), thanksWith(10, "")},
        {"integer time", storedWith("at", 20), atWhole},
        {"nothing cleaned", storedWith("name", untidy.name), untidy},
        {"empty name", storedWith("name", ""), emptyName},
        {"boolean time", storedWith("at", true), std::nullopt},
        {"text time", storedWith("at", "20"), std::nullopt},
        {"NaN time", storedWith("at", nan), std::nullopt},
        {"infinite time", storedWith("at", -infinity), std::nullopt},
        {"no time", storedWith("at", std::nullopt), std::nullopt},
        {"empty id", storedWith("id", ""), std::nullopt},
        {"numeric id", storedWith("id", 1), std::nullopt},
        {"no name", storedWith("name", std::nullopt), std::nullopt},
        {"no body", storedWith("body", std::nullopt), std::nullopt},
        {"body that is no string", storedWith("body", PropertyList::Array{}), std::nullopt},
        {"no Mac", storedWith("by", std::nullopt), std::nullopt},
        {"not a dictionary", PropertyList::Array{PropertyList(stored)}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Snippet::fromPropertyList(test.value), test.expected) << test.name;
    }
}

TEST(Snippet, FirstLineIsTheFirstLineThatIsNotBlank) {
    // Lines made up of blanks are skipped, including one that holds only a no-break space, and the
    // line found is trimmed at both ends. U+2028 ends a line as "\n" does. A body without any text
    // gives an empty string.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"Hello", "Hello"},
        {"\n\n  Hello there \t\nworld", "Hello there"},
        {" \t\n\u00A0\r\n", ""},
        {"\r\nsecond", "second"},
        {"one\u2028two", "one"},
        {"\u3000wide\u3000", "wide"},
    };
    for (const auto& [body, expected] : cases) {
        Snippet snippet = thanks;
        snippet.body = body;
        EXPECT_EQ(snippet.firstLine(), expected) << body;
    }
}

TEST(Snippet, SameContentIgnoresOnlyTheStamp) {
    Snippet restamped = thanks;
    restamped.stamp = {99, "OTHER"};
    EXPECT_TRUE(thanks.sameContent(restamped));
    // Plain comparison does include the stamp, so sameContent() is the one to use when only the
    // visible content matters.
    EXPECT_NE(thanks, restamped);
    EXPECT_FALSE(thanks.sameContent(thanksWith(11)));
    EXPECT_FALSE(thanks.sameContent(thanksWith(10, "Fwd")));
}

} // namespace
} // namespace kestrova
