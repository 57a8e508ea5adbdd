/*
 * Checks what may be done to a key in iCloud, given the value it holds now: whether a local entry
 * may be written over it, and whether the key may be removed once its deletion marker has expired.
 * Both answers come from comparing stamps, by time first and then by Mac id. Values that cannot be
 * read are the delicate part, since the two questions may treat them differently: some may be
 * overwritten but not removed.
 */
#include "core/stamps/CloudKeyChecks.hpp"

#include "core/filing/QuickFileSyncState.hpp"
#include "core/sync/SnippetEntry.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;

// Gives the stored form of a shortcut in which nothing but the stamp varies, so the stamp alone
// decides between the cases.
PropertyList shortcutStamped(SyncStamp stamp) {
    const QuickFile quickFile{.id = "A1",
                              .mailbox = {"Receipts"},
                              .mode = QuickFileMode::move,
                              .marksRead = false,
                              .flag = std::nullopt,
                              .key = KeyBinding::key("1"),
                              .created = 1,
                              .stamp = std::move(stamp)};
    return quickFile.propertyList();
}

// A marker in the cloud may go even when it is newer than the expired one, but a shortcut may go
// only if it is not newer. {1000, "N"} beats {1000, "M"} by Mac id at equal times, so that
// shortcut stays.
TEST(CloudKeyChecks, AnExpiredShortcutMarkerGoesOnlyWhenNothingNewerOrUnknownIsThere) {
    const SyncStamp marker{1000, "M"};
    struct Case {
        const char* name;
        std::optional<PropertyList> cloud;
        bool mayRemove;
    };
    const std::vector<Case> cases{
        {"absent key", std::nullopt, true},
        {"the marker itself", QuickFileEntry::deleted("A1", marker).propertyList(), true},
        {"a newer marker", QuickFileEntry::deleted("A1", {2000, "N"}).propertyList(), true},
        {"an older shortcut", shortcutStamped({999, "Z"}), true},
        {"a shortcut with the marker's stamp", shortcutStamped(marker), true},
        {"a newer shortcut", shortcutStamped({1000, "N"}), false},
        {"a value this version cannot read", Dictionary{{"id", "A1"}, {"format", 2}}, false},
        {"no dictionary at all", PropertyList("A1"), false},
    };
    for (const Case& test : cases) {
        // An absent key is passed as a null pointer, which differs from a value that is present
        // but unreadable.
        const PropertyList* cloud = test.cloud ? &*test.cloud : nullptr;
        EXPECT_EQ(CloudKeyChecks::mayRemoveExpiredMarker<QuickFileEntry>(marker, cloud), test.mayRemove)
            << test.name;
    }
}

PropertyList snippetStamped(SyncStamp stamp, std::string body = "Hi") {
    return Snippet{.id = "S1",
                   .name = "Hello",
                   .subject = "",
                   .body = std::move(body),
                   .created = 1,
                   .stamp = std::move(stamp)}
        .propertyList();
}

TEST(CloudKeyChecks, SnippetKeys) {
    const SyncStamp stamp{1000, "M"};
    // value() throws if the snippet does not read back, so the test fails here instead of
    // comparing against nothing.
    const SnippetEntry local = SnippetEntry::fromPropertyList(snippetStamped(stamp)).value();
    struct Case {
        const char* name;
        std::optional<PropertyList> cloud;
        bool upload;
        bool mayRemoveMarker;
    };
    // The columns part where the cloud value has no usable stamp: it does not hold back an upload,
    // yet it is not removed, as it may be something other than a marker. A time of -1 or of
    // SyncStamp::tooLate is treated the same way, so a marker dated far ahead cannot block
    // uploads. An equal stamp blocks the upload even when the body differs.
    const std::vector<Case> cases{
        {"absent key", std::nullopt, true, true},
        {"a stamped value this version cannot read",
         PropertyList(Dictionary{{"id", "S1"}, {"at", 2000.0}, {"by", "N"}, {"format", 2}}), false, false},
        // Holding no stamp this version reads, they stand for no time and are written over.
        {"no stamp", PropertyList(Dictionary{{"id", "S1"}}), true, false},
        {"a string stamp", PropertyList(Dictionary{{"id", "S1"}, {"at", "2000"}, {"by", "N"}}), true, false},
        {"a date stamp",
         PropertyList(Dictionary{{"id", "S1"}, {"at", PropertyList::Date{2000}}, {"by", "N"}}), true, false},
        {"a boolean stamp", PropertyList(Dictionary{{"id", "S1"}, {"at", true}, {"by", "N"}}), true, false},
        {"no by", PropertyList(Dictionary{{"id", "S1"}, {"at", 2000.0}}), true, false},
        {"a bare value", PropertyList("Hi"), true, false},
        {"older snippet", snippetStamped({999, "Z"}), true, true},
        {"equal stamp, other body", snippetStamped(stamp, "Changed"), false, true},
        {"newer snippet", snippetStamped({1000, "N"}), false, false},
        {"older marker", SnippetEntry::deleted("S1", {10, "M"}).propertyList(), true, true},
        {"newer marker", SnippetEntry::deleted("S1", {2000, "M"}).propertyList(), false, true},
        {"a stamp that is no time", snippetStamped({-1, "N"}), true, false},
        {"a marker stamped in the year 9999",
         SnippetEntry::deleted("S1", {SyncStamp::tooLate, "N"}).propertyList(), true, false},
    };
    for (const Case& test : cases) {
        const PropertyList* cloud = test.cloud ? &*test.cloud : nullptr;
        EXPECT_EQ(CloudKeyChecks::mayReplace(local, cloud), test.upload) << test.name;
        EXPECT_EQ(CloudKeyChecks::mayRemoveExpiredMarker<SnippetEntry>(stamp, cloud), test.mayRemoveMarker)
            << test.name;
    }
}

} // namespace
} // namespace kestrova
