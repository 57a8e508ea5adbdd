/*
 * Runs two simulated machines, A and B, whose settings travel between two copies of a folder
 * carried by a fake file sync engine, and checks that both end on the same values. A test switches
 * sync on, makes changes, lets the machines settle and then compares what they hold. Some tests
 * also put files into a copy by hand, take files out of it, or stop a machine partway. The tests
 * that go through the table of item kinds repeat the same steps for a setting, a snippet and a
 * filing shortcut. The last one makes random steps and compares the outcome with a small model of
 * which record should win.
 */
#include "engine/identity/MacIdentity.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/cloud/CloudWrite.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/engine/FolderSyncMachines.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <unicode/calendar.h>
#include <vector>

namespace kestrova {
namespace {

// One value of every kind of synced item, so that a single comparison covers a setting, a snippet
// and a filing shortcut together. GoogleTest finds the friend PrintTo by argument lookup and uses
// it to show both sides when a comparison fails.
struct Held {
    BaseKeymap keymap;
    std::string snippetName;
    std::vector<std::string> mailbox;

    bool operator==(const Held&) const = default;
    // Prints just the first part of the mailbox path, so two values that differ further down
    // compare unequal yet print alike.
    friend void PrintTo(const Held& held, std::ostream* out) {
        *out << rawValue(held.keymap) << ", " << held.snippetName << ", "
             << (held.mailbox.empty() ? "" : held.mailbox.front());
    }
};

// Reads the first snippet and the first filing shortcut, and gives an empty name or path where the
// machine has none. Further items are not looked at, so it suits machines that hold one of each.
Held held(const SyncMachine& machine) {
    const auto& snippets = machine.snippets->library().snippets;
    const auto& quickFiles = machine.settings->current().quickFiles;
    return {machine.settings->current().keymap, snippets.empty() ? "" : snippets.front().name,
            quickFiles.empty() ? std::vector<std::string>{} : quickFiles.front().mailbox};
}

// Makes three separate changes. The text in `mailbox` serves both as the snippet's new name and as
// the shortcut's path, so a later check can tell by one word whose change won.
void change(SyncMachine& machine, const std::string& snippet, BaseKeymap keymap, const std::string& mailbox) {
    machine.edit([keymap](KestrovaSettings& settings) { settings.keymap = keymap; });
    machine.snippets->rename(snippet, mailbox);
    machine.moveFirstQuickFile({mailbox});
}

/// Adds filing shortcut Q1 (key 1) to `mailbox` on `machine`, stamped there.
void addQuickFile(SyncMachine& machine, const std::string& mailbox) {
    machine.edit([&](KestrovaSettings& settings) {
        // One stamp is used for both the creation time and the last change, so the new shortcut
        // counts as unchanged since it was made.
        const SyncStamp stamp = machine.stamp();
        settings.putQuickFile(QuickFile{.id = "Q1",
                                        .mailbox = {mailbox},
                                        .mode = QuickFileMode::move,
                                        .marksRead = false,
                                        .flag = std::nullopt,
                                        .key = KeyBinding::key("1"),
                                        .created = stamp.at,
                                        .stamp = stamp});
    });
}

// Checks that a tie does not leave the machines stuck: they must first agree on some value, and a
// later change by one must then replace it on both. Runs under both ways the engine treats
// conflicts.
TEST(SettingsSyncOverFolders, ChangesMadeAtOnceSettleAndTheNextChangeReachesBoth) {
    for (const auto conflicts :
         {FakeFileSyncEngine::Conflicts::newerWins, FakeFileSyncEngine::Conflicts::skip}) {
        const char* engine = conflicts == FakeFileSyncEngine::Conflicts::skip ? "skipping" : "newer wins";
        TemporaryFolder folder;
        FolderSyncMachines machines(folder.path(), conflicts);
        SyncMachine& a = machines.a();
        SyncMachine& b = machines.b();
        a.sync->setOn(true);
        const std::string snippet = a.snippets->add().id;
        addQuickFile(a, "Receipts");
        ASSERT_TRUE(machines.settle()) << engine;
        // B joins once A's items are in the folder. It receives them with A's ids, which is why
        // the snippet id taken from A can be used to rename the snippet on B below.
        b.sync->setOn(true);
        ASSERT_TRUE(machines.settle()) << engine;
        ASSERT_EQ(held(b), held(a)) << engine;

        // Both change the same setting, snippet and filing shortcut at the same moment.
        change(a, snippet, BaseKeymap::superhuman, "From A");
        change(b, snippet, BaseKeymap::gmail, "From B");
        ASSERT_TRUE(machines.settle()) << engine;
        // Nothing here says which change wins, just that both machines chose the same one.
        EXPECT_EQ(held(a), held(b)) << engine;

        change(a, snippet, BaseKeymap::none, "A again");
        ASSERT_TRUE(machines.settle()) << engine;
        const Held expected{BaseKeymap::none, "A again", {"A again"}};
        EXPECT_EQ(held(a), expected) << engine;
        EXPECT_EQ(held(b), expected) << engine;
        // Both machines changed the same three items, yet no file may have been written by both,
        // and the engine may have met no conflict.
        EXPECT_EQ(machines.engine.writtenByBoth(), std::vector<std::string>{}) << engine;
        EXPECT_TRUE(machines.engine.conflicted().empty()) << engine;
    }
}

/// Puts in the copy of the folder `tree` a write of `value` under `key` by a machine that no longer
/// runs, its file named for `stamp`.
void writeOfStopped(const TemporaryFolder& folder, const std::filesystem::path& tree, const std::string& key,
                    const SyncStamp& stamp, const PropertyList& value) {
    // The machine's id is used unchanged as its folder name, so callers pass a plain id such as
    // "Z". The stamp goes both into the file name and into the contents, so the two agree.
    folder.write(tree / stamp.by / platform::DirectoryCloudStore::writeFileName(key, stamp),
                 *platform::CloudWrite{stamp, value}.fileContents());
}

// What a test needs to handle an item without knowing its kind. Values are strings for every kind;
// a setting's are the raw values of its enum, such as "gmail".
struct Kind {
    const char* name;
    std::string key;
    std::array<std::string, 3> values;
    std::function<void(SyncMachine&, const std::string&)> change;
    std::function<std::string(const SyncMachine&)> held;
    /// The item's record as `machine` holds it, with `value` and `stamp`.
    std::function<PropertyList(const SyncMachine&, const std::string& value, const SyncStamp& stamp)> record;
};

/// The id the snippet store of "A" gives first.
const std::string firstSnippet = "A-1";

/// A synced item of each kind: its record's key, three values in turn, how a machine changes it,
/// what a machine holds and how its record reads.
const std::vector<Kind>& kinds() {
    // Built at the first call and shared by the tests. The functions take the machine as an
    // argument, so no state passes from one test to another through the table.
    static const std::vector<Kind> all{
        {"a setting",
         SyncedSetting::setting(Setting::keymap).cloudKey(),
         {"superhuman", "gmail", "none"},
         [](SyncMachine& machine, const std::string& value) {
             machine.edit([&](KestrovaSettings& settings) {
                 settings.keymap = fromRawValue<BaseKeymap>(value).value();
             });
         },
         [](const SyncMachine& machine) { return std::string(rawValue(machine.settings->current().keymap)); },
         [](const SyncMachine&, const std::string& value, const SyncStamp& stamp) {
             return SyncRecord{value, stamp}.propertyList();
         }},
        {"a snippet",
         SnippetEntry::cloudKey(firstSnippet),
         {"First", "Second", "Third"},
         [](SyncMachine& machine, const std::string& value) {
             machine.snippets->rename(firstSnippet, value);
         },
         [](const SyncMachine& machine) {
             const auto& snippets = machine.snippets->library().snippets;
             return snippets.empty() ? std::string() : snippets.front().name;
         },
         [](const SyncMachine& machine, const std::string& value, const SyncStamp& stamp) {
             // Starts from a copy of the snippet the machine holds, so that name and stamp are the
             // sole differences. The machine must already have a snippet, as at() throws on an
             // empty list.
             Snippet record = machine.snippets->library().snippets.at(0);
             record.name = value;
             record.stamp = stamp;
             return SnippetEntry{record}.propertyList();
         }},
        {"a filing shortcut",
         QuickFileEntry::cloudKey("Q1"),
         {"Receipts", "Travel", "Trips"},
         [](SyncMachine& machine, const std::string& value) { machine.moveFirstQuickFile({value}); },
         [](const SyncMachine& machine) { return held(machine).mailbox.at(0); },
         [](const SyncMachine& machine, const std::string& value, const SyncStamp& stamp) {
             // Copies the held shortcut for the same reason as the snippet above, and likewise
             // needs one to exist.
             QuickFile record = machine.settings->current().quickFiles.at(0);
             record.mailbox = {value};
             record.stamp = stamp;
             return QuickFileEntry{record}.propertyList();
         }},
    };
    return all;
}

// B learns of A's change but may be cut off before it has saved everything. When it starts again
// it must not mistake the half-taken value for a change of its own and write a record, since such
// a record could compete with A's next change. Five stopping points for three kinds give fifteen
// runs.
TEST(SettingsSyncOverFolders, AMachineStoppedWhileTakingAnItemWritesNoRecordOfItAndTheOwnersNextChangeWins) {
    // How many writes of its settings file the taker makes before it is stopped; nothing: all.
    const std::vector<std::optional<int>> killPoints{0, 1, 2, 3, std::nullopt};
    for (const Kind& kind : kinds()) {
        for (const std::optional<int> writes : killPoints) {
            const std::string name = fmt::format("{}, stopped after {} writes", kind.name,
                                                 writes ? std::to_string(*writes) : std::string("all"));
            TemporaryFolder folder;
            FolderSyncMachines machines(folder.path(), FakeFileSyncEngine::Conflicts::skip);
            SyncMachine& a = machines.a();
            SyncMachine& b = machines.b();
            a.sync->setOn(true);
            // The snippet's key and functions in the table are tied to this id, so the run makes
            // sense only if the store gives it.
            ASSERT_EQ(a.snippets->add().id, firstSnippet);
            addQuickFile(a, "Inbox");
            kind.change(a, kind.values[0]);
            ASSERT_TRUE(machines.settle()) << name;
            b.sync->setOn(true);
            ASSERT_TRUE(machines.settle()) << name;
            ASSERT_EQ(kind.held(b), kind.values[0]) << name;

            machines.sleep(1);
            // Limits B's storage before A's change reaches it, so the limit falls within the
            // taking of that change. With 2, for example, B is meant to be stopped after two
            // writes; with no value it saves everything.
            b.storage->writesLeft = writes;
            kind.change(a, kind.values[1]);
            ASSERT_TRUE(machines.settle()) << name;
            b.kill();
            // Lifted after the kill and before the restart, so the stopped run gains no further
            // writes and the next one can save freely.
            b.storage->writesLeft.reset();

            // The owner changes it again, and the engine carries the removal of the owner's write
            // before the write that replaces it: B starts while its copy holds none of A's.
            machines.sleep(1);
            kind.change(a, kind.values[2]);
            // Lists the files for this key in one machine's folder within B's copy, tree 1. Other
            // keys' files are passed over by turning the file name back into its key.
            const auto filesOfTheKey = [&](const std::string& machine) {
                std::vector<std::filesystem::path> files;
                // With an error code the iterator of a missing folder equals the end iterator, so
                // the result is an empty list instead of an exception.
                std::error_code error;
                // A machine that never wrote has no folder.
                for (const auto& entry :
                     std::filesystem::directory_iterator(machines.tree(1) / machine, error)) {
                    if (platform::DirectoryCloudStore::keyOfWriteName(entry.path().filename().string()) ==
                        kind.key) {
                        files.push_back(entry.path());
                    }
                }
                return files;
            };
            // The list is complete before the first removal, so no folder is changed while it is
            // being read.
            for (const std::filesystem::path& file : filesOfTheKey("A")) {
                std::filesystem::remove(file);
            }
            b.start(0);
            // B has changed nothing itself, so any file of this key in its folder would be a false
            // claim. Checked before settling, when A's record is absent from B's copy and B has
            // just its own saved state to go by, and again afterwards.
            EXPECT_EQ(filesOfTheKey("B"), std::vector<std::filesystem::path>{}) << name;

            ASSERT_TRUE(machines.settle()) << name;
            EXPECT_EQ(kind.held(b), kind.values[2]) << name;
            EXPECT_EQ(kind.held(a), kind.values[2]) << name;
            EXPECT_EQ(filesOfTheKey("B"), std::vector<std::filesystem::path>{}) << name;
        }
    }
}

// Names by snippet id, so comparisons do not depend on the order in which a machine lists its
// snippets.
std::map<std::string, std::string> snippetNames(const SyncMachine& machine) {
    std::map<std::string, std::string> names;
    for (const Snippet& snippet : machine.snippets->library().snippets) {
        names.emplace(snippet.id, snippet.name);
    }
    return names;
}

TEST(SettingsSyncOverFolders, ANameAClashGaveGoesWithTheClashOnTheMachineThatMetIt) {
    TemporaryFolder folder;
    FolderSyncMachines machines(folder.path(), FakeFileSyncEngine::Conflicts::skip);
    SyncMachine& a = machines.a();
    SyncMachine& b = machines.b();
    // A's snippet is made first, but reaches the store only after B's of the same name.
    const std::string first = a.snippets->add().id;
    // rename gives back the problem it met, so nullopt means the name was accepted.
    ASSERT_EQ(a.snippets->rename(first, "Same"), std::nullopt);
    machines.sleep(1);
    b.sync->setOn(true);
    const std::string later = b.snippets->add().id;
    ASSERT_EQ(b.snippets->rename(later, "Same"), std::nullopt);
    ASSERT_TRUE(machines.settle());
    // B is stopped before A joins, so A alone meets the clash and has to resolve it.
    b.kill();

    a.sync->setOn(true);
    ASSERT_TRUE(machines.settle());
    ASSERT_EQ(snippetNames(a), (std::map<std::string, std::string>{{first, "Same"}, {later, "Same 2"}}));
    // The lower-case "same" is refused because the first snippet is called "Same": names that
    // differ just in case count as equal.
    EXPECT_EQ(a.snippets->rename(later, "same"), SnippetProblem::nameTaken)
        << "the user still may not take a name in use";
    ASSERT_EQ(a.snippets->rename(first, "Other"), std::nullopt);
    ASSERT_TRUE(machines.settle());
    b.start(0);
    ASSERT_TRUE(machines.settle());

    // Had A sent out "Same 2" as the snippet's name, B would show it here, since B was not running
    // during the clash.
    const std::map<std::string, std::string> expected{{first, "Other"}, {later, "Same"}};
    EXPECT_EQ(snippetNames(a), expected);
    EXPECT_EQ(snippetNames(b), expected);
    // A rename by the user, unlike the name given by the clash, is a real change and must reach B.
    ASSERT_EQ(a.snippets->rename(later, "Mine"), std::nullopt);
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(snippetNames(b).at(later), "Mine");
}

TEST(SettingsSyncOverFolders, AnEarlierVersionsNewerRecordIsTakenAndItsChangeAfterThisMachinesIsToldOnce) {
    TemporaryFolder folder;
    FolderSyncMachines machines(folder.path(), FakeFileSyncEngine::Conflicts::skip);
    SyncMachine& a = machines.a();
    SyncMachine& b = machines.b();
    a.sync->setOn(true);
    b.sync->setOn(true);
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    ASSERT_TRUE(machines.settle());
    ASSERT_EQ(b.settings->current().keymap, BaseKeymap::superhuman);

    // A machine on the earlier version writes the file at the top, later than A's record.
    const auto earlierWrites = [&](const char* keymap, double ahead) {
        // The file name is made from the key alone, so the second call replaces the first file. It
        // is put in B's copy and has to be carried to reach A.
        folder.write("b/cloud/" + platform::DirectoryCloudStore::fileName("keymap"),
                     *platform::PlistConversion::xmlFromValue(
                         SyncRecord{keymap, {a.now() + ahead, "E"}}.propertyList()));
    };
    earlierWrites("none", 60);
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none);
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::none);
    // At 120 seconds ahead it is later than the previous record at 60, so it must win in turn. It
    // also gives A a second occasion to report the earlier version.
    earlierWrites("gmail", 120);
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);

    // Told to A, whose changes of the key that machine does not get.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale::getUS(), status));
    // A fixed US locale keeps the wording independent of the computer that runs the test.
    const auto line = a.sync->status().line(a.now(), *calendar, icu::Locale::getUS());
    EXPECT_NE(line.value_or("").find("Another Mac runs an earlier version of Kestrova"), std::string::npos)
        << line.value_or("(none)");
    const auto lines = a.log->lines();
    // Two records of the earlier version arrived, but the log may mention it once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& text) {
                                return text.find("earlier version of Kestrova") != std::string::npos;
                            }),
              1)
        << fmt::format("{}", fmt::join(lines, "\n"));
}

// Puts a file into A's own folder under A's own id that A did not write. If no keymap can have its
// value, the file must be removed and the id kept; if the value is valid, another machine may be
// using the same id, so the file stays and the id is marked as shared.
TEST(SettingsSyncOverFolders, AWriteOfItsOwnOfAKindNoKeyHoldsIsRemovedAndKeepsTheID) {
    struct Case {
        const char* name;
        PropertyList value;
        // Whether it is a write another machine under this id could have made.
        bool clash;
    };
    const std::vector<Case> cases{
        {"a number for the keymap", 5, false},
        {"a keymap that does not exist", "noSuchKeymap", false},
        {"a keymap that exists", "none", true},
    };
    for (const Case& test : cases) {
        TemporaryFolder folder;
        FolderSyncMachines machines(folder.path(), FakeFileSyncEngine::Conflicts::skip);
        SyncMachine& a = machines.a();
        a.sync->setOn(true);
        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
        ASSERT_TRUE(machines.settle()) << test.name;

        const std::string id = SettingsSync::macID(*a.defaults);
        // A minute past A's clock, so the planted record is later than A's own change to
        // superhuman and would win if accepted.
        const SyncStamp stamp{a.now() + 60, id};
        const std::string name = platform::DirectoryCloudStore::writeFileName("keymap", stamp);
        const auto path = machines.tree(0) / *platform::DirectoryCloudStore::folderName(id) / name;
        // Made aside and renamed, so that no reader finds it half written.
        folder.write(
            "aside",
            *platform::CloudWrite{stamp, SyncRecord{test.value, stamp}.propertyList()}.fileContents());
        // Both paths lie in the same temporary folder, so the rename puts the finished file in
        // place in one step.
        std::filesystem::rename(folder.path() / "aside", path);
        ASSERT_TRUE(machines.settle()) << test.name;

        const auto lines = a.log->lines();
        // Counts log lines that name this very file and say it was removed, so messages about
        // other files do not count.
        const auto told = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos && line.find("removed") != std::string::npos;
        });
        const auto shared = a.defaults->value(std::string(MacIdentity::sharedKey));
        EXPECT_EQ(std::filesystem::exists(path), test.clash) << test.name;
        EXPECT_EQ(told, test.clash ? 0 : 1) << test.name << "\n" << fmt::format("{}", fmt::join(lines, "\n"));
        // A missing entry counts as not shared.
        EXPECT_EQ(shared && shared->boolean() == true, test.clash) << test.name;
        // The valid write is also taken as a value, so A moves to none; after an invalid one A
        // keeps superhuman.
        EXPECT_EQ(a.settings->current().keymap, test.clash ? BaseKeymap::none : BaseKeymap::superhuman)
            << test.name;
    }
}

// A record stamped a year ahead, 365.25 times 86,400 or 31,557,600 seconds, is later than both
// clocks for the whole test. Changes stamped from the clock alone would lose to it. If both
// machines merely stepped just past it, their times could tie and B's greater id would win,
// although A changed the item ten seconds later.
TEST(SettingsSyncOverFolders, TwoChangesMadeApartAfterARecordAYearAheadKeepTheOrderTheyWereMadeIn) {
    for (const Kind& kind : kinds()) {
        for (const auto conflicts :
             {FakeFileSyncEngine::Conflicts::newerWins, FakeFileSyncEngine::Conflicts::skip}) {
            const std::string name =
                fmt::format("{}, {}", kind.name,
                            conflicts == FakeFileSyncEngine::Conflicts::skip ? "skipping" : "newer wins");
            TemporaryFolder folder;
            FolderSyncMachines machines(folder.path(), conflicts);
            SyncMachine& a = machines.a();
            SyncMachine& b = machines.b();
            a.sync->setOn(true);
            ASSERT_EQ(a.snippets->add().id, firstSnippet);
            addQuickFile(a, "Inbox");
            ASSERT_TRUE(machines.settle()) << name;
            b.sync->setOn(true);
            ASSERT_TRUE(machines.settle()) << name;
            // A machine a year ahead, no longer running, changed it.
            const SyncStamp ahead{a.now() + 365.25 * 86'400, "Z"};
            writeOfStopped(folder, machines.tree(0), kind.key, ahead, kind.record(a, kind.values[0], ahead));
            ASSERT_TRUE(machines.settle()) << name;
            // Both must hold the far-ahead value first, so that each machine makes its change
            // knowing of that record.
            ASSERT_EQ(kind.held(a), kind.values[0]) << name;
            ASSERT_EQ(kind.held(b), kind.values[0]) << name;

            // B, the greater id, changes it first; A ten seconds later, before either change is
            // carried.
            machines.sleep(10);
            kind.change(b, kind.values[1]);
            machines.sleep(10);
            kind.change(a, kind.values[2]);
            ASSERT_TRUE(machines.settle()) << name;
            EXPECT_EQ(kind.held(a), kind.values[2]) << name;
            EXPECT_EQ(kind.held(b), kind.values[2]) << name;
            EXPECT_TRUE(machines.engine.conflicted().empty()) << name;
        }
    }
}

// Makes random steps on both machines while a model remembers the greatest stamp made and its
// keymap. Whatever the order of changes, lost files and late writes, both machines must end on the
// model's keymap.
TEST(SettingsSyncOverFolders, TheKeymapEndsOnItsGreatestStampOnBothMachines) {
    constexpr double aYearAhead = 365.25 * 86'400;
    const std::array<BaseKeymap, 3> keymaps{BaseKeymap::gmail, BaseKeymap::superhuman, BaseKeymap::none};
    // Reads the stamp from the ledger the machine saved in its defaults, as this is the one given
    // to its latest change. Gives nullopt if the keymap has no stamp yet.
    const auto stampOf = [](const SyncMachine& machine) {
        const SyncLedger ledger = SyncLedger::fromPropertyList(
            machine.defaults->value(std::string(SettingsSync::Key::ledger)), [] { return std::string("?"); });
        const auto found = ledger.stamps.find(SyncedSetting::setting(Setting::keymap));
        return found == ledger.stamps.end() ? std::nullopt : std::optional(found->second);
    };
    FakeFileSyncEngine::forEachSeed(8, [&](FakeFileSyncEngine::Conflicts conflicts, std::uint32_t,
                                           const std::string& name,
                                           const std::function<std::uint32_t(std::uint32_t)>& below) {
        TemporaryFolder folder;
        FolderSyncMachines machines(folder.path(), conflicts);
        std::array<SyncMachine*, 2> running{&machines.a(), &machines.b()};
        for (SyncMachine* machine : running) {
            machine->sync->setOn(true);
        }
        ASSERT_TRUE(machines.settle()) << name;
        // The greatest stamp of every record any machine made, and its keymap.
        std::optional<std::pair<SyncStamp, BaseKeymap>> newest;
        const auto made = [&](const SyncStamp& stamp, BaseKeymap keymap) {
            // Strictly less, so a record with a stamp equal to the newest does not replace it. At
            // equal times the id decides: B's record beats A's.
            if (!newest || newest->first < stamp) {
                newest = {stamp, keymap};
            }
        };
        int zWrites = 0;
        std::set<double> zStamps;
        for (int step = 0; step < 30; ++step) {
            const std::size_t side = below(2);
            SyncMachine& machine = *running[side];
            const BaseKeymap keymap = keymaps[below(3)];
            // Of six equal draws, two change the keymap and one each passes time, runs the sync,
            // loses a file or adds a write by Z.
            switch (below(6)) {
            case 0:
            case 1:
                machine.edit([keymap](KestrovaSettings& settings) { settings.keymap = keymap; });
                // Takes the stamp the machine itself gave instead of working one out. Choosing the
                // keymap already held does no harm even if the stamp stays the same, as the model
                // ignores a stamp that is not greater.
                if (const auto stamp = stampOf(machine);
                    stamp && machine.settings->current().keymap == keymap) {
                    made(*stamp, keymap);
                }
                break;
            case 2:
                // No time passing leaves equal times, which the machines' ids decide.
                machines.sleep(below(3));
                break;
            case 3:
                machines.runOnce();
                break;
            case 4: {
                // The other machine's record, from this machine's copy of the folder.
                std::vector<std::filesystem::path> files;
                std::error_code error;
                for (std::filesystem::directory_iterator
                         entry(machines.tree(side) / running[1 - side]->name, error),
                     end;
                     !error && entry != end; entry.increment(error)) {
                    files.push_back(entry->path());
                }
                if (!files.empty()) {
                    // Removes one file from this copy, as if the engine had carried a removal
                    // first. The model is left alone: a lost copy must not change which record
                    // wins in the end.
                    std::filesystem::remove(files[below(static_cast<std::uint32_t>(files.size()))], error);
                }
                break;
            }
            default: {
                // A record of a machine that no longer runs: far ahead, at the newest time, or
                // with no time, an old copy that hides none of its records.
                const double now = machine.now() + static_cast<double>(++zWrites) * 1e-3;
                const double at =
                    std::array<double, 3>{now + aYearAhead, newest ? newest->first.at : now, -1}[below(3)];
                const SyncRecord record{std::string(rawValue(keymap)), {at, "Z"}};
                // The outer stamp names the file and the inner one belongs to the record. For a
                // record with time -1, the fourth write by Z gets the outer time 1,000,000,004, so
                // the file still has a usable name.
                const SyncStamp outer{SyncStamp::isTime(at) ? at : 1'000'000'000 + zWrites, "Z"};
                // One write of Z's at each time, as any machine's.
                if (!zStamps.insert(outer.at).second) {
                    // Can happen when the newest time is drawn and Z already wrote at it. The
                    // break leaves the switch, and the step passes without a write.
                    break;
                }
                writeOfStopped(folder, machines.tree(side), "keymap", outer, record.propertyList());
                // A record without a time can win against nothing, so the model leaves it out.
                if (SyncStamp::isTime(at)) {
                    made(record.stamp, keymap);
                }
                break;
            }
            }
        }
        ASSERT_TRUE(machines.settle()) << name;
        // If no step made a timed record, both machines must still hold gmail, the keymap they
        // started with.
        const BaseKeymap expected = newest ? newest->second : BaseKeymap::gmail;
        EXPECT_EQ(machines.a().settings->current().keymap, expected) << name;
        EXPECT_EQ(machines.b().settings->current().keymap, expected) << name;
        EXPECT_EQ(machines.engine.conflicted(), std::set<std::string>{}) << name;
    });
}

} // namespace
} // namespace kestrova
