/*
 * Checks how KestrovaSettings is read from stored preferences, written back and changed in memory.
 * Reading goes through readFrom, which serves a plain dictionary as the preference store, so tests
 * can feed in damaged values and see what survives. Writing goes through preferenceValues(), whose
 * result can be passed to readFrom again for a round trip. The remaining tests cover the rules a
 * record keeps however it is built: no empty key overrides, shortcuts in sorted order, and no
 * shortcut stored beside a deletion marker with the same id.
 */
#include "core/settings/KestrovaSettings.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;

// A key that is not in the dictionary is answered with std::nullopt, which is how a setting that
// was never stored looks to the reader.
KestrovaSettings readFrom(const Dictionary& stored) {
    return KestrovaSettings::fromPreferences([&](const std::string& key) -> std::optional<PropertyList> {
        auto found = stored.find(key);
        return found == stored.end() ? std::nullopt : std::optional(found->second);
    });
}

// The creation time doubles as the time of the sync stamp, so a shortcut made with 5 is older than
// a deletion marker at 6 and newer than one at 4.
QuickFile savedShortcut(std::string id, double created, std::string key = "1") {
    return QuickFile{.id = std::move(id),
                     .mailbox = {"Receipts"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = KeyBinding::key(std::move(key)),
                     .created = created,
                     .stamp = {created, "mac-a"}};
}

KeyOverrides archiveWithoutKeys() {
    KeyOverrides overrides;
    // An empty list of keys is an override in its own right: it takes Archive's keys away. That
    // makes it different from KeyOverrides::none(), which changes nothing and is not kept.
    overrides.bindings[Command::archive] = {};
    return overrides;
}

// The stored form of overrides that override nothing, used to check that such an entry is dropped
// on reading.
const PropertyList emptyOverrides = Dictionary{{"bindings", Dictionary{}}, {"chords", Dictionary{}}};

TEST(KestrovaSettings, EmptyDomainReadsAsDefaults) {
    EXPECT_EQ(readFrom({}), KestrovaSettings::defaults());
    EXPECT_EQ(KestrovaSettings::defaults(), KestrovaSettings());
}

// Settings are written even when they have their default value. Those without content, such as the
// archive mailbox and the shortcuts, are stored as empty containers and not left out.
TEST(KestrovaSettings, DefaultRecordStoresEveryKey) {
    const Dictionary expected{
        {"KestrovaEnabled", true},
        {"KestrovaCommandLogEnabled", true},
        {"KestrovaMenuBarIcon", true},
        {"KestrovaKeymap", "gmail"},
        {"KestrovaAfterArchive", "older"},
        {"KestrovaInboxZeroMode", false},
        {"KestrovaPrefixHUD", true},
        {"KestrovaArchiveMailbox", Array{}},
        {"KestrovaReplyKey", "reply"},
        {"KestrovaSendKey", "send"},
        {"KestrovaReplyLaterFlag", "orange"},
        {"KestrovaReplyLaterArchives", false},
        {"KestrovaKeyOverrides", Dictionary{}},
        {"KestrovaQuickFiles", Array{}},
        {"KestrovaQuickFileDeletions", Dictionary{}},
    };
    EXPECT_EQ(KestrovaSettings::defaults().preferenceValues(), expected);
}

// One of the four entries survives. "Gmail" is not a keymap name because case matters, "gmail"
// holds no overrides, and "none" lists a number where a key belongs.
TEST(KestrovaSettings, ReadsOverridesKeepingOnlyUsableEntries) {
    const Dictionary stored{
        {"KestrovaKeyOverrides", Dictionary{
                                     {"Gmail", archiveWithoutKeys().propertyList()},
                                     {"gmail", emptyOverrides},
                                     {"none", Dictionary{{"bindings", Dictionary{{"archive", Array{5}}}}}},
                                     {"superhuman", archiveWithoutKeys().propertyList()},
                                 }}};
    const std::map<BaseKeymap, KeyOverrides> expected{{BaseKeymap::superhuman, archiveWithoutKeys()}};
    EXPECT_EQ(readFrom(stored).keyOverrides, expected);

    // A value that is no dictionary at all reads as no overrides, without failing the rest of the
    // record.
    for (const PropertyList& unusable : {PropertyList("gmail"), PropertyList(Array{}), PropertyList(1)}) {
        EXPECT_TRUE(readFrom({{"KestrovaKeyOverrides", unusable}}).keyOverrides.empty());
    }
    // Here the outer dictionary is fine, but the entry for the keymap is text instead of a
    // dictionary.
    const Dictionary notOverrides{{"KestrovaKeyOverrides", Dictionary{{"superhuman", "archive"}}}};
    EXPECT_TRUE(readFrom(notOverrides).keyOverrides.empty());
}

// A marker needs a numeric "at" and a text "by". The integer 12 is accepted and read as 12.0,
// while the text "12" and the boolean true are not converted. A damaged marker is dropped alone,
// so two of the eight remain.
TEST(KestrovaSettings, ReadsDeletionMarkersDroppingDamagedOnes) {
    // NaN is a number by type but compares false with everything, itself included, so a stamp
    // holding it could not be ordered against others.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Dictionary stored{
        {"KestrovaQuickFileDeletions", Dictionary{
                                           {"real", Dictionary{{"at", 12.5}, {"by", "mac-a"}}},
                                           {"integer", Dictionary{{"at", 12}, {"by", "mac-b"}}},
                                           {"no by", Dictionary{{"at", 12.5}}},
                                           {"by as number", Dictionary{{"at", 12.5}, {"by", 3}}},
                                           {"at as text", Dictionary{{"at", "12"}, {"by", "mac-a"}}},
                                           {"at as boolean", Dictionary{{"at", true}, {"by", "mac-a"}}},
                                           {"at not a number", Dictionary{{"at", nan}, {"by", "mac-a"}}},
                                           {"not a dictionary", "mac-a"},
                                       }}};
    const std::map<std::string, SyncStamp> expected{{"real", {12.5, "mac-a"}}, {"integer", {12.0, "mac-b"}}};
    EXPECT_EQ(readFrom(stored).quickFileDeletions, expected);
    EXPECT_TRUE(readFrom({{"KestrovaQuickFileDeletions", Array{}}}).quickFileDeletions.empty());
}

TEST(KestrovaSettings, ReadsFilingShortcutsFirstIdWinsThenSorted) {
    // Same id as the first "A" but bound to key "2", so the result shows which of the two was
    // kept.
    QuickFile duplicate = savedShortcut("A", 5, "2");
    const Dictionary stored{
        {"KestrovaQuickFiles",
         Array{savedShortcut("C", 9).propertyList(), savedShortcut("A", 5).propertyList(), "damaged",
               duplicate.propertyList(), Dictionary{{"id", "D"}}, savedShortcut("B", 5).propertyList()}}};
    // Shortcuts are ordered by creation time, then by id: A and B share 5, so A comes first, and C
    // with 9 is last. The text entry and the dictionary holding just an id are skipped.
    EXPECT_EQ(readFrom(stored).quickFiles,
              (std::vector{savedShortcut("A", 5), savedShortcut("B", 5), savedShortcut("C", 9)}));
    // A single shortcut that is not wrapped in an array is not accepted.
    EXPECT_TRUE(readFrom({{"KestrovaQuickFiles", savedShortcut("A", 5).propertyList()}}).quickFiles.empty());
}

// A crash between the two writes of a deletion leaves the shortcut and its marker both stored.
TEST(KestrovaSettings, ReadsAShortcutStoredWithItsMarkerAsTheLaterOfTheTwo) {
    const QuickFile stored = savedShortcut("A", 5);
    // The stored shortcut is stamped 5, so markerTime decides which side is later.
    const auto read = [&](double markerTime) {
        return readFrom({{"KestrovaQuickFiles", Array{stored.propertyList()}},
                         {"KestrovaQuickFileDeletions",
                          Dictionary{{"A", Dictionary{{"at", markerTime}, {"by", "mac-a"}}}}}});
    };
    // Marker at 6 against shortcut at 5: the deletion is later, so the shortcut goes and the
    // marker stays.
    const KestrovaSettings deleted = read(6);
    EXPECT_TRUE(deleted.quickFiles.empty());
    EXPECT_EQ(deleted.quickFileDeletions, (std::map<std::string, SyncStamp>{{"A", {6, "mac-a"}}}));
    // Marker at 4 against shortcut at 5: the shortcut is later, so it stays and the outdated
    // marker goes.
    const KestrovaSettings kept = read(4);
    EXPECT_EQ(kept.quickFiles, std::vector{stored});
    EXPECT_TRUE(kept.quickFileDeletions.empty());
    // What is read writes back and reads again as the same record.
    EXPECT_EQ(readFrom(deleted.preferenceValues()), deleted);
}

TEST(KestrovaSettings, WhatIsWrittenReadsBackEqual) {
    KeyOverrides palette;
    palette.chords.emplace(ChordAction::commandPalette, KeyChord::parse("⌘P").value());
    QuickFile flagged = savedShortcut("B", 3, "2");
    flagged.flag = FlagColor::red;
    flagged.marksRead = true;
    // Values such as superhuman, newer and blue differ from the defaults gmail, older and orange.
    // A setting lost on the way would read back as its default and fail the last comparison. The
    // marker "Z" matches neither shortcut, so reading has no reason to drop it.
    const KestrovaSettings settings(
        false, std::vector<std::string>{"On My Mac", "Archive"}, BaseKeymap::superhuman,
        {{BaseKeymap::gmail, archiveWithoutKeys()}, {BaseKeymap::superhuman, palette}}, false,
        AfterArchive::newer, true, false, ReplyKey::replyAll, SendKey::sendAndArchive, FlagColor::blue, true,
        false, {flagged, savedShortcut("A", 7)}, {{"Z", SyncStamp{40, "mac-b"}}});
    const Dictionary stored = settings.preferenceValues();
    // Catches a key that is declared in Key::all() but not written, or the reverse.
    EXPECT_EQ(stored.size(), KestrovaSettings::Key::all().size());
    EXPECT_EQ(stored.at("KestrovaQuickFileDeletions"),
              PropertyList(Dictionary{{"Z", Dictionary{{"at", 40.0}, {"by", "mac-b"}}}}));
    // Overrides are stored for both keymaps, not just for superhuman, which is the one in use.
    EXPECT_EQ(stored.at("KestrovaKeyOverrides"), PropertyList(Dictionary{
                                                     {"gmail", archiveWithoutKeys().propertyList()},
                                                     {"superhuman", palette.propertyList()},
                                                 }));
    EXPECT_EQ(readFrom(stored), settings);
}

TEST(KestrovaSettings, InitializerDropsEmptyOverridesAndSortsShortcuts) {
    // The two uses of none differ: KeyOverrides::none() is an empty set of overrides and is
    // dropped, while BaseKeymap::none is a keymap like the others and keeps its entry.
    const KestrovaSettings settings(
        true, std::nullopt, BaseKeymap::gmail,
        {{BaseKeymap::gmail, KeyOverrides::none()}, {BaseKeymap::none, archiveWithoutKeys()}}, true,
        AfterArchive::older, false, true, ReplyKey::reply, SendKey::send, FlagColor::orange, false, true,
        {savedShortcut("B", 2), savedShortcut("A", 2)}, {});
    EXPECT_EQ(settings.keyOverrides,
              (std::map<BaseKeymap, KeyOverrides>{{BaseKeymap::none, archiveWithoutKeys()}}));
    // Both were created at 2, so the id decides and A moves ahead of B.
    EXPECT_EQ(settings.quickFiles, (std::vector{savedShortcut("A", 2), savedShortcut("B", 2)}));
}

TEST(KestrovaSettings, SetKeyOverridesReplacesOrRemovesTheEntry) {
    KestrovaSettings settings;
    settings.setKeyOverrides(archiveWithoutKeys(), BaseKeymap::superhuman);
    EXPECT_EQ(settings.keyOverrides.at(BaseKeymap::superhuman), archiveWithoutKeys());
    // Setting empty overrides removes the entry, which keeps the map free of empty ones just as
    // the constructor does.
    settings.setKeyOverrides(KeyOverrides::none(), BaseKeymap::superhuman);
    EXPECT_TRUE(settings.keyOverrides.empty());
}

TEST(KestrovaSettings, EffectiveKeymapUsesTheOverridesOfItsKeymap) {
    KestrovaSettings settings;
    settings.setKeyOverrides(archiveWithoutKeys(), BaseKeymap::gmail);
    settings.replyKey = ReplyKey::replyAll;
    settings.quickFiles = {savedShortcut("A", 1)};
    const EffectiveKeymap gmail = settings.effectiveKeymap();
    EXPECT_EQ(gmail.base(), BaseKeymap::gmail);
    EXPECT_TRUE(gmail.bindings(Command::archive).empty());
    EXPECT_EQ(gmail.replyKey(), ReplyKey::replyAll);
    // The shortcut is found by the key it was saved with, "1" by default.
    EXPECT_EQ(gmail.quickFileBound(KeyBinding::key("1")), savedShortcut("A", 1));

    // The overrides belong to gmail and stay stored under it. They must not carry over, so Archive
    // has its superhuman keys again.
    settings.keymap = BaseKeymap::superhuman;
    const EffectiveKeymap superhuman = settings.effectiveKeymap();
    EXPECT_EQ(superhuman.overrides(), KeyOverrides::none());
    EXPECT_FALSE(superhuman.bindings(Command::archive).empty());
}

// Two records can differ and still have the same keys: inbox zero mode makes them unequal, but it
// plays no part in the keymap.
TEST(KestrovaSettings, SameKeysLooksOnlyAtWhatBuildsTheKeymap) {
    KestrovaSettings inboxZero;
    inboxZero.inboxZeroMode = true;
    EXPECT_NE(inboxZero, KestrovaSettings::defaults());
    EXPECT_TRUE(inboxZero.sameKeys(KestrovaSettings::defaults()));

    KestrovaSettings withShortcut;
    // The last change below calls front() on the shortcuts, which needs at least one to be there.
    withShortcut.quickFiles = {savedShortcut("A", 1)};
    // Two of these are less obvious. Overrides for a keymap that is not in use still count as a
    // change, and so does a shortcut's flag, although its key stays the same.
    const std::vector<std::function<void(KestrovaSettings&)>> keyChanges{
        [](auto& s) { s.keymap = BaseKeymap::none; },
        [](auto& s) { s.setKeyOverrides(archiveWithoutKeys(), BaseKeymap::none); },
        [](auto& s) { s.replyKey = ReplyKey::replyAll; },
        [](auto& s) { s.sendKey = SendKey::sendAndArchive; },
        [](auto& s) { s.quickFiles.front().flag = FlagColor::red; },
    };
    for (const auto& change : keyChanges) {
        // Each change starts from a fresh copy, so an earlier change cannot hide one that goes
        // unnoticed.
        KestrovaSettings changed = withShortcut;
        change(changed);
        EXPECT_FALSE(changed.sameKeys(withShortcut));
    }
}

TEST(KestrovaSettings, FilingShortcutHelpersKeepShortcutsAndMarkersApart) {
    KestrovaSettings settings;
    settings.quickFileDeletions = {{"A", SyncStamp{1, "mac-b"}}};
    settings.putQuickFile(savedShortcut("B", 4));
    // Putting A back removes its deletion marker. It was added after B but was created earlier, 2
    // against 4, so it is placed first.
    settings.putQuickFile(savedShortcut("A", 2));
    EXPECT_EQ(settings.quickFiles, (std::vector{savedShortcut("A", 2), savedShortcut("B", 4)}));
    EXPECT_TRUE(settings.quickFileDeletions.empty());

    QuickFile moved = savedShortcut("A", 2, "3");
    // An id that is already present is replaced, not added a second time.
    settings.putQuickFile(moved);
    EXPECT_EQ(settings.quickFiles, (std::vector{moved, savedShortcut("B", 4)}));

    settings.deleteQuickFile("B", SyncStamp{9, "mac-a"});
    // Deleting an id that has no shortcut leaves no marker behind, so B's is the only one
    // afterwards.
    settings.deleteQuickFile("unknown", SyncStamp{9, "mac-a"});
    EXPECT_EQ(settings.quickFiles, std::vector{moved});
    EXPECT_EQ(settings.quickFileDeletions, (std::map<std::string, SyncStamp>{{"B", SyncStamp{9, "mac-a"}}}));

    const QuickFileSyncState state = settings.quickFileState();
    EXPECT_EQ(state.quickFiles(), settings.quickFiles);
    EXPECT_EQ(state.deletions(), settings.quickFileDeletions);
    // Starts from the defaults, so the shortcuts and markers compared below can only have come
    // through the state.
    KestrovaSettings copy;
    copy.setQuickFileState(state);
    EXPECT_EQ(copy.quickFiles, settings.quickFiles);
    EXPECT_EQ(copy.quickFileDeletions, settings.quickFileDeletions);
}

TEST(KestrovaSettings, OverridesFromPropertyList) {
    EXPECT_EQ(KestrovaSettings::overridesFromPropertyList(archiveWithoutKeys().propertyList()),
              archiveWithoutKeys());
    // A value of the wrong type gives std::nullopt and not empty overrides, so a caller can tell
    // unusable data from a keymap without changes.
    EXPECT_EQ(KestrovaSettings::overridesFromPropertyList(Array{"archive"}), std::nullopt);
}

} // namespace
} // namespace kestrova
