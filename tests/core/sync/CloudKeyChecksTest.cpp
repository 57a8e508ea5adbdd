#include "core/sync/CloudKeyChecks.hpp"

#include "core/filing/QuickFileSyncState.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;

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
        const PropertyList* cloud = test.cloud ? &*test.cloud : nullptr;
        EXPECT_EQ(CloudKeyChecks::mayRemoveExpiredMarker<QuickFileEntry>(marker, cloud), test.mayRemove)
            << test.name;
    }
}

} // namespace
} // namespace kestrova
