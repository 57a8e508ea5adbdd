/*
 * Checks the description of a single synced setting: its fixed key and title, and how its value is
 * read from and written to KestrovaSettings as a property list. Simple settings travel as plain
 * values, while the key overrides of each keymap travel as a dictionary with two sections. That
 * dictionary can hold names this version does not know, so the last test covers merging them back
 * in before an upload.
 */
#include "core/sync/SyncedSetting.hpp"

#include "support/core/support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;

const SyncedSetting syncedKeymap = SyncedSetting::setting(Setting::keymap);
const SyncedSetting gmailKeys = SyncedSetting::keyOverrides(BaseKeymap::gmail);

TEST(SyncedSetting, TwelveInOrderWithTheirKeysAndTitles) {
    // The order matters as well as the texts, since the loop compares by index. The keys must also
    // lead back through fromCloudKey to the same setting, so changing one would leave records
    // stored under the old key without a setting.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"keymap", "Keymap"},
        {"afterArchive", "After archiving"},
        {"inboxZeroMode", "Inbox Zero mode"},
        {"prefixHUD", "Second keys after g or *"},
        {"archiveMailbox", "Archive mailbox"},
        {"replyKey", "What r does"},
        {"sendKey", "What \u2318Return does"},
        {"replyLaterFlag", "Reply Later colour"},
        {"replyLaterArchives", "Reply Later archives"},
        {"keyOverrides.gmail", "Gmail keys"},
        {"keyOverrides.superhuman", "Superhuman keys"},
        {"keyOverrides.none", "None keys"},
    };
    const std::vector<SyncedSetting>& all = SyncedSetting::allCases();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t index = 0; index < all.size(); ++index) {
        EXPECT_EQ(all[index].cloudKey(), expected[index].first);
        EXPECT_EQ(all[index].title(), expected[index].second);
        EXPECT_EQ(SyncedSetting::fromCloudKey(expected[index].first), all[index]);
    }
    EXPECT_EQ(all[0], syncedKeymap);
    EXPECT_EQ(all[9], gmailKeys);
    // Near misses must not match: the lookup is case-sensitive, a bare prefix names no keymap, and
    // other kinds of key such as snippet.A are not settings.
    for (const char* other : {"enabled", "Keymap", "keyOverrides.", "keyOverrides.Gmail", "snippet.A", ""}) {
        EXPECT_EQ(SyncedSetting::fromCloudKey(other), std::nullopt) << other;
    }
}

KeyOverrides archiveOnY() {
    KeyOverrides overrides;
    overrides.bindings[Command::archive] = {KeyBinding::key("y")};
    return overrides;
}

TEST(SyncedSetting, KeyOverridesTravelAsTheirPropertyList) {
    KestrovaSettings settings;
    // Settings without an entry for this keymap still give a value, with both sections present and
    // empty, rather than none.
    const PropertyList empty = Dictionary{{"bindings", Dictionary{}}, {"chords", Dictionary{}}};
    EXPECT_EQ(gmailKeys.value(settings), empty);

    ASSERT_TRUE(gmailKeys.apply(archiveOnY().propertyList(), settings));
    EXPECT_EQ(settings.keyOverrides.at(BaseKeymap::gmail), archiveOnY());
    EXPECT_EQ(gmailKeys.value(settings), archiveOnY().propertyList());
    // Each comparison looks at its own setting alone: the gmail overrides now differ from the
    // defaults, while those of the none keymap are still equal in the same settings object.
    EXPECT_FALSE(gmailKeys.same(settings, KestrovaSettings::defaults()));
    EXPECT_TRUE(SyncedSetting::keyOverrides(BaseKeymap::none).same(settings, KestrovaSettings::defaults()));

    // A value that cannot be read is refused as a whole, and the overrides applied before stay in
    // place.
    EXPECT_FALSE(gmailKeys.apply("not overrides", settings));
    EXPECT_EQ(settings.keyOverrides.at(BaseKeymap::gmail), archiveOnY());

    // Applying empty overrides erases the entry instead of storing an empty one, so the settings
    // return to the form they have by default.
    ASSERT_TRUE(gmailKeys.apply(empty, settings));
    EXPECT_FALSE(settings.keyOverrides.contains(BaseKeymap::gmail)) << "empty overrides leave no entry";
}

TEST(SyncedSetting, ReadsAndMatchesValues) {
    struct Case {
        SyncedSetting setting;
        PropertyList value;
        bool canRead;
        bool matchesDefaults;
    };
    // Types are strict: 1 is not accepted for a boolean or a keymap name, and one number makes a
    // mailbox path unreadable. A value that cannot be read matches nothing. Overrides with just an
    // unknown command are readable but come out empty, which is why they match the defaults.
    const std::vector<Case> cases{
        {syncedKeymap, "superhuman", true, false},
        {syncedKeymap, "gmail", true, true},
        {syncedKeymap, "dvorak", false, false},
        {syncedKeymap, 1, false, false},
        {SyncedSetting::setting(Setting::inboxZeroMode), true, true, false},
        {SyncedSetting::setting(Setting::inboxZeroMode), 1, false, false},
        {SyncedSetting::setting(Setting::archiveMailbox), Array{}, true, true},
        {SyncedSetting::setting(Setting::archiveMailbox), Array{"Work", "Done"}, true, false},
        {SyncedSetting::setting(Setting::archiveMailbox), Array{1}, false, false},
        {gmailKeys, archiveOnY().propertyList(), true, false},
        // A newer version's Command: unknown names are skipped, the rest reads.
        {gmailKeys, Dictionary{{"bindings", Dictionary{{"futureCommand", Array{"x"}}}}}, true, true},
        {gmailKeys, Array{}, false, false},
    };
    for (const Case& test : cases) {
        const std::string label = test.setting.cloudKey() + " " + ::testing::PrintToString(test.value);
        EXPECT_EQ(test.setting.canRead(test.value), test.canRead) << label;
        EXPECT_EQ(test.setting.matches(test.value, KestrovaSettings::defaults()), test.matchesDefaults)
            << label;
    }
}

TEST(SyncedSetting, KeepingUnknownPutsBackOnlyNamesThisVersionDoesNotKnow) {
    struct Case {
        const char* name;
        SyncedSetting setting;
        std::optional<PropertyList> current;
        PropertyList value;
        PropertyList expected;
    };
    // Each section holds one name this version knows and one it does not, so a single merge shows
    // both what returns and what stays away.
    const Dictionary currentOverrides{
        {"bindings", Dictionary{{"futureCommand", Array{"x"}}, {"archive", Array{"e"}}}},
        {"chords", Dictionary{{"futureAction", "\u2318J"}, {"send", "\u2318S"}}},
    };
    const Dictionary uploaded{{"bindings", Dictionary{{"trash", Array{"#"}}}}, {"chords", Dictionary{}}};
    // The result is the uploaded value plus those current entries whose names are unknown here. In
    // the main case trash is kept, futureCommand and futureAction come back, and archive and send
    // do not: they are known, so their absence from the upload means they were removed, and
    // restoring them would undo that. An uploaded entry wins over a current one of the same name,
    // so futureCommand stays "z" and not "x". A section that is a dictionary in iCloud appears in
    // the result even when nothing in it is carried over.
    const std::vector<Case> cases{
        {"simple settings are sent as they are", syncedKeymap, PropertyList(currentOverrides), "gmail",
         "gmail"},
        {"nothing in iCloud", gmailKeys, std::nullopt, uploaded, uploaded},
        {"iCloud holds no dictionary", gmailKeys, PropertyList("x"), uploaded, uploaded},
        {"the uploaded value is no dictionary", gmailKeys, PropertyList(currentOverrides), "x", "x"},
        {"unknown entries of both sections come back, known ones never", gmailKeys,
         PropertyList(currentOverrides), uploaded,
         Dictionary{{"bindings", Dictionary{{"trash", Array{"#"}}, {"futureCommand", Array{"x"}}}},
                    {"chords", Dictionary{{"futureAction", "\u2318J"}}}}},
        {"a section missing from the upload is made from the unknown entries", gmailKeys,
         PropertyList(currentOverrides), Dictionary{{"extra", 1}},
         Dictionary{{"extra", 1},
                    {"bindings", Dictionary{{"futureCommand", Array{"x"}}}},
                    {"chords", Dictionary{{"futureAction", "\u2318J"}}}}},
        {"a section of known names only appears empty", gmailKeys,
         PropertyList(Dictionary{{"bindings", Dictionary{{"archive", Array{"e"}}}}}), Dictionary{},
         Dictionary{{"bindings", Dictionary{}}}},
        {"an uploaded section that is no dictionary is replaced", gmailKeys,
         PropertyList(Dictionary{{"chords", Dictionary{{"futureAction", "\u2318J"}}}}),
         Dictionary{{"chords", 5}}, Dictionary{{"chords", Dictionary{{"futureAction", "\u2318J"}}}}},
        {"the uploaded entry wins over the current one", gmailKeys,
         PropertyList(Dictionary{{"bindings", Dictionary{{"futureCommand", Array{"x"}}}}}),
         Dictionary{{"bindings", Dictionary{{"futureCommand", Array{"z"}}}}},
         Dictionary{{"bindings", Dictionary{{"futureCommand", Array{"z"}}}}}},
        {"a current section that is no dictionary is ignored", gmailKeys,
         PropertyList(Dictionary{{"bindings", Array{}}}), uploaded, uploaded},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.setting.keepingUnknown(test.current, test.value), test.expected) << test.name;
    }
}

} // namespace
} // namespace kestrova
