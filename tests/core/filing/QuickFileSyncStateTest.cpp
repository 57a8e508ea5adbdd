/*
 * Covers the state that keeps filing shortcuts in step between Macs, and the entries it exchanges
 * with the cloud. An entry is either a live shortcut or a marker for a deleted one, both carry a
 * stamp, and the greater stamp wins wherever two entries share an id. Local edits go in through
 * put and deleteItem, cloud entries through take one at a time or merge all at once, and the
 * results say what has to be uploaded. Reading stored data starts with settled, which resolves ids
 * held both as shortcut and as marker, and expireMarkers later drops old markers.
 */
#include "core/filing/QuickFileSyncState.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;
using Incoming = QuickFileSyncState::Incoming;

// All shortcuts here share the key "1", so these tests also show that equal keys don't stop the
// state from holding several. Unless a test gives a stamp, it is time 50 from "mac-a".
QuickFile syncedShortcut(std::string id, double created, SyncStamp stamp = {50, "mac-a"}) {
    return QuickFile{.id = std::move(id),
                     .mailbox = {"Receipts"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = KeyBinding::key("1"),
                     .created = created,
                     .stamp = std::move(stamp)};
}

QuickFileEntry live(const QuickFile& quickFile) {
    return QuickFileEntry{quickFile};
}

std::vector<std::string> ids(const std::vector<QuickFileEntry>& entries) {
    std::vector<std::string> result;
    for (const QuickFileEntry& entry : entries) {
        result.push_back(entry.id());
    }
    return result;
}

TEST(QuickFileEntry, CloudKeys) {
    EXPECT_EQ(QuickFileEntry::cloudKey("A1"), "quickFile.A1");
    EXPECT_EQ(QuickFileEntry::idOfCloudKey("quickFile.A1"), "A1");
    // Everything after the first dot belongs to the id, so an id may contain dots itself.
    EXPECT_EQ(QuickFileEntry::idOfCloudKey("quickFile.a.b"), "a.b");
    // A bare prefix would give an empty id and is turned down, as are another kind's prefix and a
    // different capitalisation.
    EXPECT_EQ(QuickFileEntry::idOfCloudKey("quickFile."), std::nullopt);
    EXPECT_EQ(QuickFileEntry::idOfCloudKey("snippet.A1"), std::nullopt);
    EXPECT_EQ(QuickFileEntry::idOfCloudKey("QuickFile.A1"), std::nullopt);
    EXPECT_EQ(live(syncedShortcut("A1", 1)).cloudKey(), "quickFile.A1");
    EXPECT_EQ(QuickFileEntry::deleted("B2", {1, "m"}).cloudKey(), "quickFile.B2");
}

TEST(QuickFileEntry, StoresMarkersAndShortcuts) {
    const QuickFileEntry marker = QuickFileEntry::deleted("B2", SyncStamp{12.5, "mac-b"});
    // A marker keeps just the id, the flag and the two halves of its stamp: the time under "at"
    // and the Mac under "by".
    const Dictionary stored{{"id", "B2"}, {"deleted", true}, {"at", 12.5}, {"by", "mac-b"}};
    EXPECT_EQ(marker.propertyList(), PropertyList(stored));
    EXPECT_EQ(QuickFileEntry::fromPropertyList(stored), marker);
    EXPECT_EQ(marker.stamp(), (SyncStamp{12.5, "mac-b"}));

    const QuickFile quickFile = syncedShortcut("A1", 1);
    // A live entry is stored exactly as its shortcut, with no wrapper, so the "deleted" flag is
    // what tells a marker apart when reading.
    EXPECT_EQ(live(quickFile).propertyList(), quickFile.propertyList());
    EXPECT_EQ(QuickFileEntry::fromPropertyList(quickFile.propertyList()), live(quickFile));
    EXPECT_EQ(live(quickFile).stamp(), quickFile.stamp);
}

TEST(QuickFileEntry, ReadingRefusesDamagedRecords) {
    const Dictionary marker{{"id", "B2"}, {"deleted", true}, {"at", 12}, {"by", "mac-b"}};
    // Takes the record by value, so the shared marker stays whole from case to case. An empty
    // value removes the field instead of setting it.
    const auto changed = [](Dictionary record, const char* key, std::optional<PropertyList> value) {
        if (value) {
            record[key] = *value;
        } else {
            record.erase(key);
        }
        return PropertyList(record);
    };
    Dictionary notDeleted = *syncedShortcut("A1", 1).propertyList().dictionary();
    notDeleted["deleted"] = false;
    // Text instead of a boolean: "true" in quotes doesn't make a marker, so the record is still
    // read as the shortcut it otherwise describes.
    Dictionary deletedAsText = notDeleted;
    deletedAsText["deleted"] = "true";

    // The time written as the whole number 12 is accepted, just as 12.5 was.
    EXPECT_EQ(QuickFileEntry::fromPropertyList(marker), QuickFileEntry::deleted("B2", {12, "mac-b"}));
    EXPECT_EQ(QuickFileEntry::fromPropertyList(notDeleted), live(syncedShortcut("A1", 1)));
    EXPECT_EQ(QuickFileEntry::fromPropertyList(deletedAsText), live(syncedShortcut("A1", 1)));
    // With "deleted" set to false, the marker's record is tried as a shortcut and fails, as it has
    // none of a shortcut's other fields. A time has to be a finite number, so the text "12" and
    // infinity are both refused.
    const struct {
        const char* name;
        PropertyList record;
    } refused[] = {
        {"marker without id", changed(marker, "id", std::nullopt)},
        {"marker with empty id", changed(marker, "id", PropertyList(""))},
        {"marker without time", changed(marker, "at", std::nullopt)},
        {"marker with text time", changed(marker, "at", PropertyList("12"))},
        {"marker with infinite time",
         changed(marker, "at", PropertyList(std::numeric_limits<double>::infinity()))},
        {"marker without Mac", changed(marker, "by", std::nullopt)},
        {"not a shortcut either", changed(marker, "deleted", PropertyList(false))},
        {"not a dictionary", PropertyList::Array{}},
    };
    for (const auto& testCase : refused) {
        EXPECT_EQ(QuickFileEntry::fromPropertyList(testCase.record), std::nullopt) << testCase.name;
    }
}

TEST(QuickFileSyncState, KeepsShortcutsInFilingOrder) {
    const QuickFileSyncState state({syncedShortcut("c", 3), syncedShortcut("b", 1), syncedShortcut("a", 3)},
                                   {{"z", {1, "m"}}});
    // b was created first, a and c tie at 3 and go by id, and markers follow the shortcuts: z
    // comes last although its stamp is the oldest.
    EXPECT_EQ(ids(state.entries()), (std::vector<std::string>{"b", "a", "c", "z"}));
    EXPECT_EQ(state.quickFile("a"), syncedShortcut("a", 3));
    // Looking up a shortcut passes over markers, while entry finds both kinds.
    EXPECT_EQ(state.quickFile("z"), std::nullopt);
    EXPECT_EQ(state.entry("a"), live(syncedShortcut("a", 3)));
    EXPECT_EQ(state.entry("z"), QuickFileEntry::deleted("z", {1, "m"}));
    EXPECT_EQ(state.entry("y"), std::nullopt);
}

TEST(QuickFileSyncState, PutReplacesSortsAndClearsTheMarker) {
    QuickFileSyncState state({syncedShortcut("a", 1), syncedShortcut("b", 2)}, {{"c", {9, "m"}}});
    // Replaces the a created at 1, and the new creation time 5 moves it from first place to last.
    state.put(syncedShortcut("a", 5));
    // c was known as deleted. Putting it back has to remove its marker, or the id would be held
    // both live and deleted.
    state.put(syncedShortcut("c", 3));
    EXPECT_EQ(state.quickFiles(), (std::vector<QuickFile>{syncedShortcut("b", 2), syncedShortcut("c", 3),
                                                          syncedShortcut("a", 5)}));
    EXPECT_TRUE(state.deletions().empty());
}

TEST(QuickFileSyncState, DeleteRecordsAMarkerOnlyForAKnownShortcut) {
    QuickFileSyncState state({syncedShortcut("a", 1)}, {});
    const SyncStamp stamp{70, "mac-b"};
    // An unknown id gives nothing back and leaves no trace, so there is no marker to send for a
    // shortcut this state never held.
    EXPECT_EQ(state.deleteItem("missing", stamp), std::nullopt);
    EXPECT_TRUE(state.deletions().empty());
    // The entry returned equals the marker kept, with the stamp passed in and not the shortcut's
    // own.
    EXPECT_EQ(state.deleteItem("a", stamp), QuickFileEntry::deleted("a", stamp));
    EXPECT_TRUE(state.quickFiles().empty());
    EXPECT_EQ(state.deletions(), (std::map<std::string, SyncStamp>{{"a", stamp}}));
}

TEST(QuickFileSyncState, TakesTheGreaterStamp) {
    const QuickFile local = syncedShortcut("a", 1, {50, "mac-a"});
    QuickFile edited = local;
    edited.mailbox = {"Bills"};
    // Stamps compare by time first and then by the Mac's name as text, so at time 50 "mac-b" beats
    // "mac-a" and "mac-0" loses to it.
    const struct {
        const char* name;
        QuickFileEntry incoming;
        // Changed means the incoming entry was taken over. Upload carries the local entry that
        // won, so that the cloud can be corrected. Equal stamps count as the same version: even
        // with another mailbox nothing is taken or sent.
        Incoming expected;
        // The whole state afterwards. A marker for an unknown id is kept too, listed after the
        // live shortcut.
        std::vector<QuickFileEntry> after;
    } cases[] = {
        {"newer marker",
         QuickFileEntry::deleted("a", {60, "mac-b"}),
         {Incoming::Changed{}},
         {QuickFileEntry::deleted("a", {60, "mac-b"})}},
        {"older marker",
         QuickFileEntry::deleted("a", {40, "mac-b"}),
         {Incoming::Upload{live(local)}},
         {live(local)}},
        {"same time, greater Mac",
         QuickFileEntry::deleted("a", {50, "mac-b"}),
         {Incoming::Changed{}},
         {QuickFileEntry::deleted("a", {50, "mac-b"})}},
        {"same time, smaller Mac",
         QuickFileEntry::deleted("a", {50, "mac-0"}),
         {Incoming::Upload{live(local)}},
         {live(local)}},
        {"same stamp, other content", live(edited), {Incoming::Nothing{}}, {live(local)}},
        {"marker for an unknown id",
         QuickFileEntry::deleted("q", {1, "mac-b"}),
         {Incoming::Changed{}},
         {live(local), QuickFileEntry::deleted("q", {1, "mac-b"})}},
    };
    for (const auto& testCase : cases) {
        QuickFileSyncState state({local}, {});
        EXPECT_EQ(state.take(testCase.incoming), testCase.expected) << testCase.name;
        EXPECT_EQ(state.entries(), testCase.after) << testCase.name;
    }
}

TEST(QuickFileSyncState, ANewerShortcutComesBackOverItsMarker) {
    QuickFileSyncState state({}, {{"a", {50, "mac-a"}}});
    const QuickFile revived = syncedShortcut("a", 1, {80, "mac-b"});
    // Time 80 beats the marker's 50. The next check finds a single entry, so the marker is gone
    // and not merely outranked.
    EXPECT_EQ(state.take(live(revived)), (Incoming{Incoming::Changed{}}));
    EXPECT_EQ(state.entries(), std::vector<QuickFileEntry>{live(revived)});
    // An older copy at time 10 now loses to the revived shortcut, which is offered for upload in
    // its place.
    EXPECT_EQ(state.take(live(syncedShortcut("a", 1, {10, "mac-c"}))),
              (Incoming{Incoming::Upload{live(revived)}}));
}

// The state should hold an id once, but the stored lists may give it twice. On equal stamps the
// shortcut stands; otherwise the greater stamp decides, as it does for incoming entries.
TEST(QuickFileSyncState, SettlesAShortcutStoredWithItsOwnMarkerByTheirStamps) {
    const QuickFile stored = syncedShortcut("a", 1, {50, "mac-a"});
    const QuickFile unrelated = syncedShortcut("b", 2);
    const SyncStamp otherMarker{1, "mac-c"};
    const struct {
        const char* name;
        SyncStamp marker;
        bool shortcutStands;
    } cases[] = {
        {"later marker", {60, "mac-b"}, false},  {"same time, greater Mac", {50, "mac-b"}, false},
        {"earlier marker", {40, "mac-b"}, true}, {"same time, smaller Mac", {50, "mac-0"}, true},
        {"same stamp", {50, "mac-a"}, true},
    };
    for (const auto& [name, marker, shortcutStands] : cases) {
        const auto state =
            QuickFileSyncState::settled({stored, unrelated}, {{"a", marker}, {"gone", otherMarker}});
        // The entry expected to survive under "a", marker or shortcut.
        const std::vector<QuickFileEntry> settledID =
            shortcutStands ? std::vector{live(stored)} : std::vector{QuickFileEntry::deleted("a", marker)};
        EXPECT_EQ(state.entry("a"), settledID.front()) << name;
        // b stays in every case, so the count is 2 with a and 1 without. Together with the marker
        // count below, where "gone" stays, this shows that the losing side was removed.
        EXPECT_EQ(state.quickFiles().size(), shortcutStands ? 2u : 1u) << name;
        EXPECT_EQ(state.deletions().size(), shortcutStands ? 1u : 2u) << name;
        EXPECT_EQ(state.entry("b"), live(unrelated)) << name;
        EXPECT_EQ(state.entry("gone"), QuickFileEntry::deleted("gone", otherMarker)) << name;
    }
}

TEST(QuickFileSyncState, MergeUploadsLocalWinnersThenWhatTheCloudLacks) {
    const QuickFile older = syncedShortcut("a", 1, {10, "mac-a"});
    const QuickFile mine = syncedShortcut("b", 2, {90, "mac-a"});
    const QuickFile onlyHere = syncedShortcut("c", 3, {20, "mac-a"});
    QuickFileSyncState state({older, mine, onlyHere}, {{"m", {5, "mac-a"}}});
    // The marker at 30 beats a at 10, so a is deleted here and not uploaded. For b the local 90
    // beats 40, so the local copy goes up.
    const std::vector<QuickFileEntry> cloud{
        QuickFileEntry::deleted("a", {30, "mac-b"}),
        live(syncedShortcut("b", 2, {40, "mac-b"})),
    };
    // The winner b comes first, followed by c and the marker m, which the cloud list doesn't
    // mention.
    EXPECT_EQ(state.merge(cloud), (std::vector<QuickFileEntry>{live(mine), live(onlyHere),
                                                               QuickFileEntry::deleted("m", {5, "mac-a"})}));
    EXPECT_EQ(ids(state.entries()), (std::vector<std::string>{"b", "c", "a", "m"}));

    QuickFileSyncState alone({onlyHere, older}, {{"z", {1, "x"}}, {"m", {2, "x"}}});
    // With an empty cloud everything is uploaded in the state's own order: shortcuts by creation,
    // then markers by id, whatever order they were given in.
    EXPECT_EQ(ids(alone.merge({})), (std::vector<std::string>{"a", "c", "m", "z"}));
}

TEST(QuickFileSyncState, ExpiresMarkersOlderThanNinetyDays) {
    const double now = 10'000'000;
    // Ninety days are 90 × 86,400 = 7,776,000 seconds. A marker of exactly that age stays and one
    // a second older goes. The shortcut stamped 0 is far older but stays, because age counts
    // against markers alone.
    QuickFileSyncState state({syncedShortcut("live", 0, {0, "m"})}, {{"exact", {now - 7'776'000, "m"}},
                                                                     {"older", {now - 7'776'001, "m"}},
                                                                     {"b-older", {now - 8'000'000, "m"}},
                                                                     {"young", {now - 10, "m"}}});
    // The expired ids come back in id order, so "b-older" precedes "older" although it was given
    // after it.
    EXPECT_EQ(state.expireMarkers(now), (std::vector<std::string>{"b-older", "older"}));
    EXPECT_EQ(ids(state.entries()), (std::vector<std::string>{"live", "exact", "young"}));
    // The first call already removed them, so a second one at the same time finds nothing to
    // report.
    EXPECT_TRUE(state.expireMarkers(now).empty());
}

} // namespace
} // namespace kestrova
