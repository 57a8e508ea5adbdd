/*
 * Covers the form in which a snippet or its deletion marker is stored under a key: the key's name,
 * reading and writing the property list, and the size counted for it. Reading has to tell the two
 * kinds apart and refuse what is neither, and size() has to agree with the bytes that are really
 * written.
 */
#include "core/sync/SnippetEntry.hpp"

#include "core/support/BinaryPropertyList.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;

const Snippet thanksEntry{
    .id = "S1", .name = "Thanks", .subject = "", .body = "Thank you!", .created = 1, .stamp = {5, "M"}};

TEST(SnippetEntry, CloudKeys) {
    EXPECT_EQ(SnippetEntry::cloudKey("A1"), "snippet.A1");
    EXPECT_EQ(SnippetEntry::idOfCloudKey("snippet.A1"), "A1");
    // A key with nothing after the prefix names no entry, just like a key with another prefix.
    EXPECT_EQ(SnippetEntry::idOfCloudKey("snippet."), std::nullopt);
    EXPECT_EQ(SnippetEntry::idOfCloudKey("quickFile.A1"), std::nullopt);
    EXPECT_EQ(SnippetEntry{thanksEntry}.cloudKey(), "snippet.S1");
}

TEST(SnippetEntry, ReadsSnippetsAndMarkers) {
    const Dictionary marker{{"id", "B2"}, {"deleted", true}, {"at", 12.5}, {"by", "mac-b"}};
    // A complete snippet that also carries "deleted" set to false; it must still read as a
    // snippet, since only true makes a marker.
    Dictionary notDeleted = *thanksEntry.propertyList().dictionary();
    notDeleted.emplace("deleted", false);
    struct Case {
        const char* name;
        PropertyList stored;
        std::optional<SnippetEntry> expected;
    };
    // A marker needs an id that is not empty, a finite number as its time and a Mac id; other keys
    // are ignored, even a name of the wrong type. An integer time is accepted, but a boolean is
    // not read as 0 or 1.
    const std::vector<Case> cases{
        {"marker", marker, SnippetEntry::deleted("B2", {12.5, "mac-b"})},
        {"marker with an integer time and other keys",
         Dictionary{{"id", "B2"}, {"deleted", true}, {"at", 12}, {"by", "m"}, {"name", 3}},
         SnippetEntry::deleted("B2", {12, "m"})},
        {"snippet", thanksEntry.propertyList(), SnippetEntry{thanksEntry}},
        {"deleted false reads the snippet", notDeleted, SnippetEntry{thanksEntry}},
        {"marker without id", Dictionary{{"deleted", true}, {"at", 1.0}, {"by", "m"}}, std::nullopt},
        {"marker with an empty id", Dictionary{{"id", ""}, {"deleted", true}, {"at", 1.0}, {"by", "m"}},
         std::nullopt},
        {"marker with a boolean time", Dictionary{{"id", "B"}, {"deleted", true}, {"at", true}, {"by", "m"}},
         std::nullopt},
        {"marker with an infinite time",
         Dictionary{
             {"id", "B"}, {"deleted", true}, {"at", std::numeric_limits<double>::infinity()}, {"by", "m"}},
         std::nullopt},
        {"marker without Mac", Dictionary{{"id", "B"}, {"deleted", true}, {"at", 1.0}}, std::nullopt},
        {"neither", Dictionary{{"id", "B"}, {"deleted", "yes"}}, std::nullopt},
        {"no dictionary", "snippet", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SnippetEntry::fromPropertyList(test.stored), test.expected) << test.name;
    }
    EXPECT_EQ(SnippetEntry::deleted("B2", {12.5, "mac-b"}).propertyList(), PropertyList(marker));
}

TEST(SnippetEntry, SizeIsTheKeyAndTheBinaryForm) {
    const SnippetEntry marker = SnippetEntry::deleted("ABC", {1000, "M"});
    // The key "snippet.ABC" has 11 bytes. In the binary form the frame is the 8-byte header and
    // the 32-byte trailer, and the 9 offsets stand for the dictionary, four keys and four values,
    // so 40 + 9 + 17 + 16 + 9 = 91.
    EXPECT_EQ(marker.size(), 11 + BinaryPropertyList::write(marker.propertyList()).size());
    // 40 bytes of frame; the dictionary's 9, the keys' 17, the values' 16 and 9 offsets
    EXPECT_EQ(marker.size(), 11u + 91u);
    const SnippetEntry snippet{thanksEntry};
    EXPECT_EQ(snippet.size(), 10 + BinaryPropertyList::write(thanksEntry.propertyList()).size());
}

} // namespace
} // namespace kestrova
