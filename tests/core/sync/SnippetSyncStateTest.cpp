/*
 * Exercises the local side of snippet sync: a library of snippets and a map of deletion markers,
 * changed by deleting, by taking single entries and by merging a whole cloud state. The later
 * stamp wins, and what the cloud lacks or holds in an older form is handed back for upload. Names
 * that clash are changed locally without touching the stamp, so a shown name can differ from the
 * name in the record; resolveNames works out the shown names again. Finally, usage decides which
 * snippets fit into iCloud under a limit on bytes and on keys.
 */
#include "core/sync/SnippetSyncState.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using SnippetIncoming = SnippetSyncState::Incoming;

// The defaults matter to the tests: two snippets made without a stamp carry the same one, {1000,
// "B"}, so they tie in a merge.
Snippet syncedSnippet(std::string id, std::string name, SyncStamp stamp = {1000, "B"}, double created = 1,
                      std::string body = "Hello") {
    return Snippet{.id = std::move(id),
                   .name = std::move(name),
                   .subject = "",
                   .body = std::move(body),
                   .created = created,
                   .stamp = std::move(stamp)};
}

// Keeps the order of the library, so comparing the result also checks that snippets keep their
// places.
std::vector<std::string> names(const SnippetSyncState& state) {
    std::vector<std::string> result;
    for (const Snippet& each : state.library.snippets) {
        result.push_back(each.name);
    }
    return result;
}

std::vector<std::string> ids(const std::vector<SnippetEntry>& entries) {
    std::vector<std::string> result;
    for (const SnippetEntry& entry : entries) {
        result.push_back(entry.id());
    }
    return result;
}

// entries() lists the snippets first and then the markers by id, which is why the new marker A
// comes after B but before Z. Deleting an unknown id gives nothing to upload and leaves no marker
// behind.
TEST(SnippetSyncState, DeleteLeavesAMarker) {
    SnippetSyncState state{{{syncedSnippet("A", "One"), syncedSnippet("B", "Two")}}, {{"Z", {1, "M"}}}};
    EXPECT_EQ(state.deleteItem("A", {2000, "M"}), SnippetEntry::deleted("A", {2000, "M"}));
    EXPECT_EQ(state.deleteItem("missing", {2000, "M"}), std::nullopt);
    EXPECT_EQ(ids(state.entries()), (std::vector<std::string>{"B", "A", "Z"}));
    EXPECT_EQ(state.entry("A"), SnippetEntry::deleted("A", {2000, "M"}));
    EXPECT_EQ(state.entry("B"), SnippetEntry{syncedSnippet("B", "Two")});
    EXPECT_EQ(state.entry("missing"), std::nullopt);
}

// The local snippet is stamped {1000, "B"}, so "C" at the same time wins and "A" loses. With an
// identical stamp the local body stays and nothing is sent, which keeps two Macs from overwriting
// each other in turn. The name is the exception: it may have been changed here by a clash under an
// unchanged stamp, so the record's name is taken back.
TEST(SnippetSyncState, TakeFollowsTheMergeRule) {
    const Snippet local = syncedSnippet("A", "Notes");
    struct Case {
        const char* name;
        SnippetEntry incoming;
        SnippetIncoming expected;
        std::optional<SnippetEntry> after;
    };
    const std::vector<Case> cases{
        {"newer marker deletes",
         SnippetEntry::deleted("A", {1001, "A"}),
         {SnippetIncoming::Changed{}},
         SnippetEntry::deleted("A", {1001, "A"})},
        {"older marker sends the snippet back",
         SnippetEntry::deleted("A", {999, "Z"}),
         {SnippetIncoming::Upload{SnippetEntry{local}}},
         SnippetEntry{local}},
        {"same time, smaller Mac id loses",
         SnippetEntry{syncedSnippet("A", "Other", {1000, "A"})},
         {SnippetIncoming::Upload{SnippetEntry{local}}},
         SnippetEntry{local}},
        {"identical stamp, other body",
         SnippetEntry{syncedSnippet("A", "Notes", {1000, "B"}, 1, "Changed")},
         {SnippetIncoming::Nothing{}},
         SnippetEntry{local}},
        {"identical stamp, other name: the record's name comes back",
         SnippetEntry{syncedSnippet("A", "Other")},
         {SnippetIncoming::Changed{}},
         SnippetEntry{syncedSnippet("A", "Other")}},
        {"newer snippet replaces",
         SnippetEntry{syncedSnippet("A", "Renamed", {1000, "C"})},
         {SnippetIncoming::Changed{}},
         SnippetEntry{syncedSnippet("A", "Renamed", {1000, "C"})}},
        {"unknown snippet arrives",
         SnippetEntry{syncedSnippet("N", "New")},
         {SnippetIncoming::Changed{}},
         SnippetEntry{syncedSnippet("N", "New")}},
        {"marker for an unknown id is kept",
         SnippetEntry::deleted("N", {5, "M"}),
         {SnippetIncoming::Changed{}},
         SnippetEntry::deleted("N", {5, "M"})},
    };
    for (const Case& test : cases) {
        SnippetSyncState state{{{local}}, {}};
        EXPECT_EQ(state.take(test.incoming), test.expected) << test.name;
        EXPECT_EQ(state.entry(test.incoming.id()), test.after) << test.name;
    }

    SnippetSyncState deleted{{}, {{"A", {1000, "B"}}}};
    EXPECT_EQ(deleted.take(SnippetEntry{syncedSnippet("A", "Back", {1001, "B"})}),
              SnippetIncoming{SnippetIncoming::Changed{}});
    EXPECT_TRUE(deleted.deletions.empty()) << "a newer snippet clears its marker";
}

// The creation time decides who keeps the name, not the stamp or the order of arrival. B made at 6
// becomes "NOTES 2" beside A made at 5, but B made at 4 keeps "notes" and A gives way. A new stamp
// for such a rename would make it count as an edit and win over the record.
TEST(SnippetSyncState, ALaterSnippetWithTheSameNameGivesWay) {
    SnippetSyncState state{{{syncedSnippet("A", "Notes", {10, "M"}, 5)}}, {}};
    EXPECT_EQ(state.take(SnippetEntry{syncedSnippet("B", "NOTES", {20, "N"}, 6)}),
              SnippetIncoming{SnippetIncoming::Changed{}});
    EXPECT_EQ(state.library.snippets, (std::vector<Snippet>{syncedSnippet("A", "Notes", {10, "M"}, 5),
                                                            syncedSnippet("B", "NOTES 2", {20, "N"}, 6)}))
        << "both keep their stamps";

    SnippetSyncState earlier{{{syncedSnippet("A", "Notes", {10, "M"}, 5)}}, {}};
    earlier.take(SnippetEntry{syncedSnippet("B", "notes", {20, "N"}, 4)});
    EXPECT_EQ(names(earlier), (std::vector<std::string>{"Notes 2", "notes"}));
}

TEST(SnippetSyncState, NamesAreTheRecordsNamesAsFarAsTheClashesPresentAllow) {
    // "A" made first, "B" and "C" later; "A" is renamed away from the clash last.
    const SnippetEntry sameA{syncedSnippet("A", "Same", {10, "A"}, 1)};
    const SnippetEntry sameB{syncedSnippet("B", "Same", {20, "B"}, 2)};
    const SnippetEntry same2C{syncedSnippet("C", "Same 2", {25, "C"}, 3)};
    const SnippetEntry otherA{syncedSnippet("A", "Other", {30, "A"}, 1)};
    struct Case {
        const char* name;
        std::vector<SnippetEntry> arrivals;
    };
    // All orders end with the same latest records, A "Other", B "Same" and C "Same 2", which do
    // not clash. In the first order B has to give way to A for a while and must get "Same" back
    // once A is renamed.
    const std::vector<Case> cases{
        {"the clash met, then gone", {sameA, sameB, same2C, otherA}},
        {"the clash never met", {sameB, same2C, otherA}},
        {"the rename first", {otherA, same2C, sameB}},
        {"the clash met at the last arrival only", {sameB, sameA, otherA, same2C}},
    };
    for (const Case& test : cases) {
        // The records as this Mac has heard of them: the latest of each id.
        std::map<std::string, SnippetEntry> heard;
        SnippetSyncState state;
        for (const SnippetEntry& arrival : test.arrivals) {
            heard.insert_or_assign(arrival.id(), arrival);
            state.take(arrival);
            std::vector<SnippetEntry> cloud;
            for (const auto& [id, entry] : heard) {
                cloud.push_back(entry);
            }
            // The records are passed in because the library may hold a changed name; without them
            // a name given up in an earlier clash could not be restored.
            state.resolveNames(cloud);
        }
        SnippetSyncState allAtOnce;
        for (const auto& [id, entry] : heard) {
            // Dereferencing is fine here because the arrivals are all snippets; a marker would
            // have no record to put.
            allAtOnce.library.put(*entry.record());
        }
        allAtOnce.resolveNames();
        std::map<std::string, std::string> shown;
        std::map<std::string, std::string> expected;
        for (const Snippet& each : state.library.snippets) {
            shown[each.id] = each.name;
            // The shown name may change on the way, but the stamp has to remain that of the latest
            // record.
            EXPECT_EQ(each.stamp, heard.at(each.id).stamp()) << test.name;
        }
        for (const Snippet& each : allAtOnce.library.snippets) {
            expected[each.id] = each.name;
        }
        EXPECT_EQ(shown, expected) << test.name;
    }

    // The record's name comes back only as far as a clash present now allows.
    SnippetSyncState clashing{{{*sameA.record(), syncedSnippet("B", "Same 2", {20, "B"}, 2)}}, {}};
    // B is shown as "Same 2" because A holds "Same". The incoming record would bring "Same" back,
    // but the clash turns it into "Same 2" again, so nothing has changed.
    EXPECT_EQ(clashing.take(sameB), SnippetIncoming{SnippetIncoming::Nothing{}});
    clashing.resolveNames({sameA, sameB});
    EXPECT_EQ(names(clashing), (std::vector<std::string>{"Same", "Same 2"}));
}

TEST(SnippetSyncState, ResolveNamesKeepsTheOldestAndAvoidsEveryNameBeforeTheRun) {
    struct Case {
        const char* name;
        std::vector<Snippet> snippets;
        std::vector<std::string> expected;
    };
    // Snippets get their names by creation time, then id, while the library keeps its order. A new
    // number skips names already in use, even by a later snippet: C holds "Notes 2", so B becomes
    // "Notes 3". Differences in case or width still clash, accents do not.
    const std::vector<Case> cases{
        {"equal creation times: smaller id keeps the name",
         {syncedSnippet("b", "Notes", {1, "M"}, 5), syncedSnippet("a", "Notes", {1, "M"}, 5)},
         {"Notes 2", "Notes"}},
        {"a name taken before the run is skipped",
         {syncedSnippet("A", "Notes", {1, "M"}, 1), syncedSnippet("B", "Notes", {1, "M"}, 2),
          syncedSnippet("C", "Notes 2", {1, "M"}, 3)},
         {"Notes", "Notes 3", "Notes 2"}},
        {"clashes by width",
         {syncedSnippet("A", "\uFF2E\uFF4F\uFF54\uFF45\uFF53", {1, "M"}, 1),
          syncedSnippet("B", "notes", {1, "M"}, 2)},
         {"\uFF2E\uFF4F\uFF54\uFF45\uFF53", "notes 2"}},
        {"accents make another name",
         {syncedSnippet("A", "Caf\u00e9", {1, "M"}, 1), syncedSnippet("B", "Cafe", {1, "M"}, 2)},
         {"Caf\u00e9", "Cafe"}},
    };
    for (const Case& test : cases) {
        SnippetSyncState state{{test.snippets}, {}};
        state.resolveNames();
        EXPECT_EQ(names(state), test.expected) << test.name;
    }
}

TEST(SnippetSyncState, MergeAnswersWinnersThenWhatICloudLacks) {
    SnippetSyncState state{{{syncedSnippet("A", "Old", {10, "M"}), syncedSnippet("B", "Kept", {30, "M"}),
                             syncedSnippet("D", "Local")}},
                           {{"X", {5, "M"}}, {"W", {6, "M"}}}};
    const std::vector<SnippetEntry> cloud{
        SnippetEntry{syncedSnippet("A", "New", {20, "N"})},
        SnippetEntry::deleted("B", {25, "N"}),
        SnippetEntry{syncedSnippet("C", "Fresh", {40, "N"})},
        SnippetEntry::deleted("X", {5, "M"}),
    };
    // A takes the newer cloud version and C is added. B, stamped 30, beats the marker of 25 and
    // goes back up; D and W are absent from the cloud and follow, the snippet before the marker. X
    // is the same on both sides and needs nothing.
    const std::vector<SnippetEntry> uploads = state.merge(cloud);
    EXPECT_EQ(ids(uploads), (std::vector<std::string>{"B", "D", "W"}));
    EXPECT_EQ(uploads.front(), SnippetEntry{syncedSnippet("B", "Kept", {30, "M"})});
    EXPECT_EQ(names(state), (std::vector<std::string>{"New", "Kept", "Local", "Fresh"}));
    // Uses the state left by the first merge: the four snippets A, B, D and C and the two markers
    // X and W.
    EXPECT_EQ(state.merge({}).size(), 6u) << "an empty iCloud takes everything";
}

TEST(SnippetSyncState, MarkersExpireAfterNinetyDays) {
    const double now = 10'000'000;
    // Ninety days are 90 × 86,400 = 7,776,000 seconds. A marker of exactly that age stays, and one
    // second more expires it.
    SnippetSyncState state{
        {}, {{"c", {now - 7'776'001, "M"}}, {"b", {now - 7'776'000, "M"}}, {"a", {now - 8'000'000, "M"}}}};
    EXPECT_EQ(state.expireMarkers(now), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(state.deletions.size(), 1u);
    EXPECT_TRUE(state.deletions.contains("b"));
}

// The size counts the key as well as the value, and is made signed to match the budgets below.
std::int64_t sizeOf(const Snippet& each) {
    return static_cast<std::int64_t>(SnippetEntry{each}.size());
}

TEST(SnippetSyncState, UsageKeepsOlderSnippetsInICloudWithinBytesAndKeys) {
    const Snippet oldest = syncedSnippet("old", "Oldest", {10, "M"});
    const Snippet middle = syncedSnippet("mid", "Middle", {20, "M"}, 1, std::string(400, 'm'));
    const Snippet newest = syncedSnippet("new", "Newest", {30, "M"});
    const Snippet big = syncedSnippet("big", "Big", {15, "M"}, 1, std::string(2000, 'b'));
    const std::map<std::string, SyncStamp> markers{{"gone", {5, "M"}}};
    const std::int64_t markerBytes =
        static_cast<std::int64_t>(SnippetEntry::deleted("gone", {5, "M"}).size());
    // Far above the number of entries used, so that bytes alone decide in the cases that pass it.
    const std::size_t manyKeys = 1000;
    struct Case {
        const char* name;
        std::vector<Snippet> snippets;
        std::map<std::string, SyncStamp> deletions;
        std::int64_t budget;
        std::set<std::string> inCloud;
        std::size_t keyCap;
        SnippetSyncState::Usage expected;
    };
    // Markers are counted first, then snippets already in iCloud, then the others, each group by
    // stamp. A new snippet that does not fit keeps later new ones out, though they might fit: with
    // room for "old" and "big" less one byte, "big" and "new" both stay here. One larger than the
    // whole budget is passed over without that effect. Snippets already in iCloud are still tried
    // after one fails, so "mid" stays when "big" has to leave.
    const std::vector<Case> cases{
        {"everything fits, exactly",
         {oldest, newest},
         markers,
         markerBytes + sizeOf(oldest) + sizeOf(newest),
         {},
         manyKeys,
         {markerBytes + sizeOf(oldest) + sizeOf(newest), {}}},
        {"markers beyond the budget leave every snippet here",
         {oldest, newest},
         markers,
         markerBytes - 1,
         {},
         manyKeys,
         {markerBytes, {"old", "new"}}},
        {"once one is out, new ones stay out even when they fit",
         {big, oldest, newest},
         {},
         sizeOf(oldest) + sizeOf(big) - 1,
         {},
         manyKeys,
         {sizeOf(oldest), {"big", "new"}}},
        {"one larger than the whole budget keeps no other out",
         {big, oldest, newest},
         {},
         sizeOf(big) - 1,
         {},
         manyKeys,
         {sizeOf(oldest) + sizeOf(newest), {"big"}}},
        {"snippets in iCloud come first and keep their place",
         {newest, oldest, big},
         {},
         sizeOf(newest) + sizeOf(big),
         {"new", "big"},
         manyKeys,
         {sizeOf(newest) + sizeOf(big), {"old"}}},
        {"a grown snippet in iCloud leaves, later ones in iCloud still count",
         {big, oldest, middle, newest},
         {},
         sizeOf(oldest) + sizeOf(big) - 1,
         {"big", "old", "mid"},
         manyKeys,
         {sizeOf(oldest) + sizeOf(middle), {"big", "new"}}},
        {"markers take keys first",
         {oldest, newest},
         markers,
         1'000'000,
         {},
         2,
         {markerBytes + sizeOf(oldest), {"new"}}},
        {"no key left at all", {oldest}, markers, 1'000'000, {"old"}, 1, {markerBytes, {"old"}}},
    };
    for (const Case& test : cases) {
        const SnippetSyncState state{{test.snippets}, test.deletions};
        EXPECT_EQ(state.usage(test.budget, test.inCloud, test.keyCap), test.expected) << test.name;
        // The shorter query has to agree with the full usage for the same limits.
        EXPECT_EQ(state.localOnly(test.budget, test.inCloud, test.keyCap), test.expected.localOnly)
            << test.name;
    }
}

// All three have the same time. First goes in front because its Mac id "A" is smaller, although
// its id "z" is the largest; Second and Third share a Mac, so "b" comes before "c". The budget
// holds exactly two, and the library lists them in reverse, so its order cannot produce the answer
// by chance.
TEST(SnippetSyncState, UsageBreaksTiesByMacThenId) {
    const Snippet first = syncedSnippet("z", "First", {10, "A"});
    const Snippet second = syncedSnippet("b", "Second", {10, "B"});
    const Snippet third = syncedSnippet("c", "Third", {10, "B"});
    const SnippetSyncState state{{{third, second, first}}, {}};
    const std::int64_t two = sizeOf(first) + sizeOf(second);
    EXPECT_EQ(state.usage(two, {}, 1000), (SnippetSyncState::Usage{two, {"c"}}));
}

} // namespace
} // namespace kestrova
