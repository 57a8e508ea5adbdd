#include "platform/cloud/DirectoryCloudStore.hpp"

#include "core/stamps/SyncClock.hpp"
#include "core/support/BinaryPropertyList.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/BinaryListBytes.hpp"
#include "support/platform/FakeFileSyncEngine.hpp"
#include "support/platform/SmallFileSystem.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace kestrova::platform {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;
using Report = std::pair<CloudChangeReason, std::vector<std::string>>;

constexpr auto patience = std::chrono::seconds(20);
constexpr double secondsPerDay = 86'400;
constexpr double now = 1'800'000'000;

class DirectoryCloudStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<DirectoryCloudStore> open(std::vector<Report>& reports, const std::string& machine = "A",
                                              std::shared_ptr<Clock> machineClock = nullptr) {
        auto store = DirectoryCloudStore::make(cloud, machine, machineClock ? machineClock : clock, queue,
                                               log, keyRank);
        store->setOnChange([&reports](CloudChangeReason reason, const std::vector<std::string>& keys) {
            reports.emplace_back(reason, keys);
        });
        EXPECT_TRUE(store->synchronize());
        return store;
    }
    /// Runs the main queue until `done` holds; false when it did not within a generous bound.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            queue->waitForWork(std::chrono::milliseconds(100));
            queue->runPending();
        }
        return done();
    }
    /// Waits, without running the main queue, until `done` holds; false when it did not within a
    /// generous bound.
    static bool waitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        return done();
    }
    static std::vector<std::string> keysIn(const std::vector<Report>& reports) {
        std::vector<std::string> keys;
        for (const auto& [reason, changed] : reports) {
            EXPECT_EQ(reason, CloudChangeReason::server);
            keys.insert(keys.end(), changed.begin(), changed.end());
        }
        return keys;
    }
    static bool holds(const std::vector<Report>& reports, const std::string& key) {
        const auto keys = keysIn(reports);
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    /// The file of `key` in the folder of `machine`, the newest write's own when there is one, or
    /// at the top of the folder for "".
    std::filesystem::path fileOf(const std::string& machine, const std::string& key) const {
        std::error_code error;
        std::filesystem::path newest;
        for (std::filesystem::directory_iterator entry(cloud / machine, error), end;
             !machine.empty() && !error && entry != end; entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            // Times of one era have as many digits: the names sort as the times do.
            if (DirectoryCloudStore::keyOfWriteName(name) == key &&
                name != DirectoryCloudStore::fileName(key) && newest.filename().string() < name) {
                newest = entry->path();
            }
        }
        return !newest.empty()
                   ? newest
                   : (machine.empty() ? cloud : cloud / machine) / DirectoryCloudStore::fileName(key);
    }
    /// The names in the folder of `machine`.
    std::vector<std::string> namesIn(const std::string& machine) const {
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(cloud / machine, error), end; !error && entry != end;
             entry.increment(error)) {
            names.push_back(entry->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    /// Lets the time a replaced write stays pass, and has `store` read the folder again.
    void letCarry(DirectoryCloudStore& store) {
        clock->advance(DirectoryCloudStore::carryTime.inSeconds());
        queue->advance(DirectoryCloudStore::carryTime.inSeconds());
        ASSERT_TRUE(store.synchronize());
    }
    /// What the file of `key` in the folder of `machine` holds now.
    std::optional<CloudWrite> writeIn(const std::string& machine, const std::string& key) const {
        const auto bytes = FileIO::readWhole(fileOf(machine, key));
        return bytes ? CloudWrite::fromFile(key, machine, *bytes) : std::nullopt;
    }
    static std::string xmlOf(const PropertyList& value) { return *PlistConversion::xmlFromValue(value); }
    static std::string binaryOf(const PropertyList& value) {
        const PropertyList::Data bytes = BinaryPropertyList::write(value);
        return {bytes.begin(), bytes.end()};
    }
    /// The file of a write of `value` (nothing: a removal) by `machine` at `at`.
    static std::string writeOf(const std::string& machine, std::optional<PropertyList> value,
                               double at = now) {
        return *CloudWrite{{at, machine}, std::move(value)}.fileContents();
    }
    /// Puts `bytes` in the folder of `machine` (the top for "") as the file named `name`: made aside
    /// and renamed into place as a sync engine does, so that a store watching never finds it half
    /// written.
    void place(const std::string& machine, const std::string& name, std::string_view bytes) {
        folder.write("aside", bytes);
        std::filesystem::create_directories(machine.empty() ? cloud : cloud / machine);
        std::filesystem::rename(folder.path() / "aside", (machine.empty() ? cloud : cloud / machine) / name);
    }
    /// Another machine's write, carried into the folder.
    void writeAs(const std::string& machine, const std::string& key, std::optional<PropertyList> value,
                 double at = now) {
        place(machine, DirectoryCloudStore::fileName(key), writeOf(machine, std::move(value), at));
    }

    /// What a folder shared with other machines may hold where a write's file belongs.
    enum class Entry {
        goodXml,
        goodBinary,
        absoluteLinkOut,
        relativeLinkOut,
        linkToAFolder,
        fifo,
        damaged,
        nulInBinary
    };
    static inline const PropertyList xmlValue{"xml"};
    static inline const PropertyList binaryValue{"binary"};

    /// Puts `entry` in the folder of the machine "Z" as the file of `key`, made aside and renamed.
    void put(const std::string& key, Entry entry) {
        const auto outside = folder.path() / "outside";
        folder.write("outside/secret.plist", writeOf("Z", "secret"));
        std::filesystem::create_directories(outside / "folder.plist");
        std::filesystem::create_directories(cloud / "Z");
        const auto aside = folder.path() / "entry.tmp";
        switch (entry) {
        case Entry::goodXml:
            folder.write("entry.tmp", writeOf("Z", xmlValue));
            break;
        case Entry::goodBinary:
            folder.write("entry.tmp", binaryOf(Dictionary{{"at", now}, {"by", "Z"}, {"value", binaryValue}}));
            break;
        case Entry::absoluteLinkOut:
            std::filesystem::create_symlink(outside / "secret.plist", aside);
            break;
        case Entry::relativeLinkOut:
            std::filesystem::create_symlink("../../outside/secret.plist", aside);
            break;
        case Entry::linkToAFolder:
            std::filesystem::create_symlink(outside / "folder.plist", aside);
            break;
        case Entry::fifo:
            ASSERT_EQ(::mkfifo(aside.c_str(), 0600), 0);
            break;
        case Entry::damaged:
            folder.write("entry.tmp", writeOf("Z", xmlValue).substr(0, 60));
            break;
        case Entry::nulInBinary:
            folder.write("entry.tmp",
                         binaryOf(Dictionary{{"at", now}, {"by", "Z"}, {"value", std::string("a\0b", 3)}}));
            break;
        }
        std::filesystem::rename(aside, fileOf("Z", key));
    }

    TemporaryFolder folder;
    std::filesystem::path cloud = folder.path() / "cloud";
    DirectoryCloudStore::KeyRank keyRank;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(AbsoluteTime::fromSecondsSince1970(now), Uptime{});
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<CapturingSystemLog> log = std::make_shared<CapturingSystemLog>();
    std::vector<Report> aReports;
    std::vector<Report> bReports;
};

TEST(DirectoryCloudStoreNames, KeysAndMachinesAreEncodedSoThatNoneNamesAPath) {
    const std::vector<std::pair<std::string, std::string>> encoded{
        {"keymap", "keymap.plist"},         {"snippet.1F2E-AB_c", "snippet.1F2E-AB_c.plist"},
        {".hidden", "%2Ehidden.plist"},     {"a b%", "a%20b%25.plist"},
        {"caf\xC3\xA9", "caf%C3%A9.plist"},
    };
    for (const auto& [key, name] : encoded) {
        EXPECT_EQ(DirectoryCloudStore::fileName(key), name) << key;
        EXPECT_EQ(DirectoryCloudStore::keyOfFileName(name), key) << name;
        const std::string folderName = name.substr(0, name.size() - 6);
        EXPECT_EQ(DirectoryCloudStore::folderName(key), folderName) << key;
        EXPECT_EQ(DirectoryCloudStore::machineOfFolderName(folderName), key) << folderName;
    }
    // Hidden files, temporary files, backups and the copies sync engines make.
    for (const char* name :
         {"%2E%2E%2Fx.plist", "%2E.%2Fx.plist", "a%2Fb.plist", ".keymap.plist", "keymap (1).plist",
          "keymap.plist.partial", ".keymap.plist.AbC123", "%2ehidden.plist", "%4Beymap.plist", "keymap",
          ".plist", "%ZZ.plist", "%2.plist", "keymap.sync-conflict-20250101-120000-ABCDEFG.plist",
          ".unison.keymap.plist.1a2b.unison.tmp", "keymap.plist~", ".syncthing.keymap.plist.tmp"}) {
        EXPECT_FALSE(DirectoryCloudStore::keyOfFileName(name)) << name;
    }
    for (const char* name : {"", ".A", "A.sync-conflict-20250101-120000-ABCDEFG", "a%2Fb", "%2e"}) {
        EXPECT_FALSE(DirectoryCloudStore::machineOfFolderName(name)) << name;
    }
    EXPECT_FALSE(DirectoryCloudStore::folderName(""));
    EXPECT_FALSE(DirectoryCloudStore::folderName("a/b"));
}

TEST(DirectoryCloudStoreNames, TheFolderIsTheUsersDataFolderAndTemporariesGoBesideIt) {
    EXPECT_EQ(DirectoryCloudStore::resolveFolder("/data", "/home/u"),
              std::filesystem::path("/data/Kestrova/cloud"));
    EXPECT_EQ(DirectoryCloudStore::resolveFolder("relative", "/home/u"),
              std::filesystem::path("/home/u/.local/share/Kestrova/cloud"));
    EXPECT_EQ(DirectoryCloudStore::resolveFolder(std::nullopt, std::nullopt), std::nullopt);
    for (const char* folder : {"/data/Kestrova/cloud", "/data/Kestrova/cloud/", "/data/Kestrova/./cloud"}) {
        EXPECT_EQ(DirectoryCloudStore::temporaryFolder(folder),
                  std::filesystem::path("/data/Kestrova/cloud-temporary"))
            << folder;
    }
}

TEST_F(DirectoryCloudStoreTest, EveryKindOfValueRoundTrips) {
    const std::vector<std::pair<std::string, PropertyList>> values{
        {"boolean", true},
        {"integer", std::int64_t{-7}},
        {"real", 2.5},
        {"stamp", 1'765'432'109.123456789},
        {"fraction", 0.1},
        {"string", "Gr\xC3\xBC\xC3\x9F"
                   "e"},
        {"data", PropertyList::Data{0, 1, 255}},
        {"date", PropertyList::Date{1'700'000'000}},
        {"array", Array{1, "two", Array{}}},
        {"dictionary", Dictionary{{"v", Dictionary{{"nested", false}}}, {"at", 1.5}, {"by", "M"}}},
    };
    const auto writer = open(aReports);
    for (const auto& [key, value] : values) {
        writer->set(value, key);
        EXPECT_EQ(writer->object(key), value) << key;
    }
    const auto reader = open(bReports, "B");
    for (const auto& [key, value] : values) {
        EXPECT_EQ(reader->object(key), value) << key;
    }
    EXPECT_EQ(reader->keys().size(), values.size());
}

TEST_F(DirectoryCloudStoreTest, TheFoldersAreMadeForThisUserOnly) {
    const auto store = open(aReports);
    store->set("v", "k");
    for (const auto& made : {cloud, cloud / "A", DirectoryCloudStore::temporaryFolder(cloud)}) {
        struct stat status {};
        ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }
    folder.write("file", "not a folder");
    EXPECT_FALSE(
        DirectoryCloudStore::make(folder.path() / "file", "A", clock, queue, log, nullptr)->synchronize());
    // A machine id that names no folder writes nowhere.
    EXPECT_FALSE(DirectoryCloudStore::make(cloud, "", clock, queue, log, nullptr)->synchronize());
}

TEST_F(DirectoryCloudStoreTest, WritesPastTheLimitsStoreNothingAndAreReportedLater) {
    const auto store = open(aReports);
    // Within the value limit, but its file would be past it: no store could read it back.
    const std::pair<std::string, PropertyList> escaped{"escaped", std::string(300'000, '&')};
    const std::vector<std::pair<std::string, PropertyList>> refused{
        escaped,
        {std::string(65, 'k'), "v"},
        {"more", std::string(60'000, 'y')},
        {"huge", std::string(1'048'576, 'z')},
        {"a/b", "v"},
        {"nul", std::string("a\0b", 3)},
        {"keymap.sync-conflict-20250101-120000-ABCDEFG", "v"},
    };
    for (const auto& [key, value] : refused) {
        if (key == "more") {
            store->set(std::string(1'000'000, 'x'), "big");
        }
        aReports.clear();
        EXPECT_FALSE(store->set(value, key)) << key;
        EXPECT_TRUE(aReports.empty()) << key;
        queue->runPending();
        EXPECT_EQ(aReports, (std::vector<Report>{{CloudChangeReason::quotaViolation, {key}}})) << key;
        EXPECT_FALSE(store->object(key)) << key;
    }
    EXPECT_EQ(store->keys(), std::vector<std::string>{"big"});
    EXPECT_FALSE(std::filesystem::exists(fileOf("A", "more")));
}

TEST_F(DirectoryCloudStoreTest, AWriteTheDiskHasNoRoomForAnswersFalseAndIsLogged) {
    // The shared folder and the temporary files beside it on one small disk.
    std::filesystem::create_directories(folder.path() / "disk");
    cloud = folder.path() / "disk" / "cloud";
    SmallFileSystem disk;
    if (!disk.mount(folder.path() / "disk", 64 * 1024)) {
        GTEST_SKIP() << "this process may not mount a file system";
    }
    const auto store = open(aReports);
    disk.fill();
    EXPECT_FALSE(store->set("superhuman", "keymap"));
    EXPECT_FALSE(store->object("keymap"));
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_NE(log->lines()[0].find("No space left on device"), std::string::npos) << log->lines()[0];
    disk.empty();
    EXPECT_TRUE(store->set("superhuman", "keymap"));
    EXPECT_EQ(store->object("keymap"), PropertyList("superhuman"));
}

TEST_F(DirectoryCloudStoreTest, FilesThatAreNoWriteOfAKeyAreIgnored) {
    writeAs("Z", "keymap", "real");
    const std::string write = writeOf("Z", "copy");
    for (const std::string machine : {"", "Z", "A"}) {
        for (const char* name :
             {"keymap (1).plist", ".keymap.plist.AbC123", "%2E%2E%2Fx.plist", "%2E.%2Fx.plist",
              ".hidden.plist", "keymap.sync-conflict-20250101-120000-ABCDEFG.plist",
              ".unison.keymap.plist.1a2b.unison.tmp", "keymap.plist~", ".syncthing.keymap.plist.tmp"}) {
            place(machine, name, write);
        }
    }
    // Files that are no write: a value as earlier versions wrote it, another machine's write, a
    // damaged or oversized one, a FIFO.
    place("Z", "plain.plist", xmlOf("plain"));
    place("Z", "stolen.plist", writeOf("Y", "stolen"));
    place("Z", "garbage.plist", "not a property list");
    std::string large = writeOf("Z", "x");
    large.replace(large.find(">x<") + 1, 1, std::string(2 << 20, 'x'));
    place("Z", "large.plist", large);
    ASSERT_EQ(::mkfifo(fileOf("Z", "fifo").c_str(), 0600), 0);
    // Folders that are no machine's.
    place(".hidden", "keymap.plist", writeOf(".hidden", "hidden"));
    place("Z.sync-conflict-20250101-120000-ABCDEFG", "keymap.plist", write);
    const auto store = open(aReports);
    EXPECT_EQ(store->keys(), std::vector<std::string>{"keymap"});
    EXPECT_EQ(store->object("keymap"), PropertyList("real"));
}

TEST_F(DirectoryCloudStoreTest, OnlyGoodRegularFilesAreWritesAndNoGoodWriteIsLost) {
    const std::vector<std::pair<std::string, Entry>> entries{
        {"absolute", Entry::absoluteLinkOut}, {"relative", Entry::relativeLinkOut},
        {"folder", Entry::linkToAFolder},     {"fifo", Entry::fifo},
        {"damaged", Entry::damaged},          {"nul", Entry::nulInBinary},
        {"good-xml", Entry::goodXml},         {"good-binary", Entry::goodBinary},
    };
    auto numbered = [](std::size_t number) { return fmt::format("v{:04}", number); };
    for (const auto& [key, entry] : entries) {
        put(key, entry);
    }
    // More keys than a store holds: they are taken in the order of their names.
    std::vector<std::string> held{"good-binary", "good-xml"};
    for (std::size_t number = 0; number < 1500; ++number) {
        folder.write(fileOf("Z", numbered(number)), writeOf("Z", std::int64_t(number)));
        if (held.size() < CloudLimits::maxKeys) {
            held.push_back(numbered(number));
        }
    }
    // A folder linked in a machine's place is read no more than a file linked in a file's place.
    std::filesystem::create_directories(folder.path() / "outside" / "Y");
    folder.write("outside/Y/linked.plist", writeOf("Y", "linked"));
    std::filesystem::create_symlink(folder.path() / "outside" / "Y", cloud / "Y");
    const auto store = open(aReports);
    EXPECT_EQ(store->keys(), held);
    EXPECT_EQ(store->object("good-xml"), xmlValue);
    EXPECT_EQ(store->object("good-binary"), binaryValue);
    // The limits are told, and each file whose bytes hold no write.
    const auto toldLines = [this] {
        std::vector<std::string> lines = log->lines();
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const auto passedOver = [](const std::string& name) {
        return name + " in the folder of the machine \"Z\"";
    };
    auto lines = toldLines();
    ASSERT_EQ(lines.size(), 3u) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(lines[0].find("cloud folder"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("v1022"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(passedOver(DirectoryCloudStore::fileName("damaged")))) << lines[1];
    EXPECT_TRUE(lines[2].starts_with(passedOver(DirectoryCloudStore::fileName("nul")))) << lines[2];

    // While the store runs, each entry takes the place of a held write's file, and the links,
    // FIFOs and damaged files appear under new names too.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        put(numbered(index), entries[index].second);
        if (entries[index].second != Entry::goodXml && entries[index].second != Entry::goodBinary) {
            put("later-" + entries[index].first, entries[index].second);
        }
    }
    // The first key by name, written last: once it is read, so is everything before it.
    folder.write(fileOf("Z", "good-binary"), writeOf("Z", "last", now + 1));
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "good-binary"); }));
    EXPECT_EQ(store->object("good-binary"), PropertyList("last"));
    EXPECT_EQ(store->keys(), held);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry entry = entries[index].second;
        const PropertyList expected = entry == Entry::goodXml      ? xmlValue
                                      : entry == Entry::goodBinary ? binaryValue
                                                                   : PropertyList(std::int64_t(index));
        EXPECT_EQ(store->object(numbered(index)), expected) << entries[index].first;
    }
    std::vector<std::string> reported = keysIn(aReports);
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{"good-binary", "v0006", "v0007"}));
    lines = toldLines();
    EXPECT_EQ(lines.size(), 7u) << fmt::format("{}", fmt::join(lines, "\n"));
    for (const std::string name : {"later-damaged", "later-nul", "v0004", "v0005"}) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.starts_with(passedOver(DirectoryCloudStore::fileName(name)));
                                }),
                  1)
            << name;
    }

    // A file that is gone is a write gone, and makes room for the next key by name.
    std::filesystem::remove(fileOf("Z", "v0000"));
    ASSERT_TRUE(runUntil([&] { return !store->object("v0000") && store->object("v1022"); }));
    EXPECT_EQ(store->keys().size(), CloudLimits::maxKeys);
}

TEST_F(DirectoryCloudStoreTest, TheTotalLimitHoldsOnReadAndTheSameKeysStayHeld) {
    for (const char* key : {"a", "b", "c"}) {
        writeAs("Z", key, std::string(400'000, 'x'));
    }
    const auto store = open(aReports);
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log->lines().size(), 1u);
    // A key past those held would be dropped again at the next read: it is refused.
    EXPECT_FALSE(store->set("small", "d"));
    queue->runPending();
    EXPECT_EQ(aReports, (std::vector<Report>{{CloudChangeReason::quotaViolation, {"d"}}}));
    aReports.clear();
    // A held key takes a smaller value, and the next key by name now fits.
    EXPECT_TRUE(store->set("small", "a"));
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "c"); }));
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(keysIn(aReports), std::vector<std::string>{"c"});
    EXPECT_EQ(log->lines().size(), 1u);
}

TEST_F(DirectoryCloudStoreTest, TheLimitsCountTheValuesAnsweredNotEveryMachinesFiles) {
    // Two machines wrote the same keys: twice as many files, and twice the bytes, as a store holds.
    const std::string big(600'000, 'b');
    for (const auto& [machine, at] : {std::pair{"Y", now - 10}, std::pair{"Z", now}}) {
        writeAs(machine, "big", big + machine, at);
        for (std::size_t number = 1; number < CloudLimits::maxKeys; ++number) {
            folder.write(fileOf(machine, fmt::format("v{:04}", number)), writeOf(machine, machine, at));
        }
    }
    const auto store = open(aReports);
    EXPECT_EQ(store->keys().size(), CloudLimits::maxKeys);
    EXPECT_EQ(store->object("big"), PropertyList(big + "Z"));
    EXPECT_EQ(store->object("v1023"), PropertyList("Z"));
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(DirectoryCloudStoreTest, FilesOfOthersNeverPushTheProgramsOwnKeysOut) {
    keyRank = [](std::string_view key) { return key == "keymap" || key == "theme" ? 0 : 1; };
    auto numbered = [](std::size_t number) { return fmt::format("{:04}", number); };
    // Files of no key of the program's that sort before all of its keys, more than a store holds.
    for (std::size_t number = 0; number < 1100; ++number) {
        folder.write(fileOf("Z", numbered(number)), writeOf("Z", std::int64_t(number)));
    }
    writeAs("Z", "keymap", "superhuman");
    const auto a = open(aReports);
    const auto b = open(bReports, "B");
    EXPECT_EQ(a->object("keymap"), PropertyList("superhuman"));
    EXPECT_EQ(a->keys().size(), CloudLimits::maxKeys);
    EXPECT_TRUE(a->object(numbered(1022)));
    EXPECT_FALSE(a->object(numbered(1023)));

    // A key of the program's new to the folder takes the place of the last other key held, and
    // every store on the folder holds the same keys.
    a->set("dark", "theme");
    EXPECT_EQ(a->object("theme"), PropertyList("dark"));
    EXPECT_FALSE(a->object(numbered(1022)));
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "theme"); }));
    EXPECT_EQ(b->keys(), a->keys());
    EXPECT_EQ(keysIn(aReports), std::vector<std::string>{numbered(1022)});

    // The program's keys keep changing from other machines.
    writeAs("Z", "keymap", "gmail", now + 1);
    ASSERT_TRUE(runUntil([&] { return b->object("keymap") == PropertyList("gmail"); }));
}

TEST_F(DirectoryCloudStoreTest, AWriteOfWhatTheStoreAnswersWritesNothing) {
    const auto a = open(aReports);
    const auto b = open(bReports, "B");
    const auto file = fileOf("A", "k");
    auto inode = [&file] {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    a->set("v", "k");
    const auto written = inode();
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "k"); }));
    b->set("v", "k");
    a->set("v", "k");
    EXPECT_EQ(inode(), written);
    EXPECT_FALSE(std::filesystem::exists(fileOf("B", "k")));
    EXPECT_EQ(b->object("k"), PropertyList("v"));
    // A damaged file is no write: the store keeps its write, and writes it back.
    folder.write(file, "damaged");
    a->set("v", "k");
    EXPECT_EQ(writeIn("A", "k")->value, PropertyList("v"));
}

TEST_F(DirectoryCloudStoreTest, AKeyRewrittenWithoutEndHoldsBackNoOtherKey) {
    const auto store = open(aReports);
    // A sync engine gone wrong replaces one key's file again and again, each time with another value.
    std::atomic<bool> stop = false;
    std::filesystem::create_directories(cloud / "Z");
    std::thread engine([&] {
        for (std::int64_t number = 0; !stop; ++number) {
            folder.write("a.tmp", writeOf("Z", PropertyList(number), now + static_cast<double>(number)));
            std::filesystem::rename(folder.path() / "a.tmp", fileOf("Z", "a"));
        }
    });
    // While the main queue is busy elsewhere, the store takes value after value of it.
    std::optional<PropertyList> seen;
    int taken = 0;
    const bool rewritten = waitUntil([&] {
        if (auto value = store->object("a"); value != seen) {
            seen = std::move(value);
            ++taken;
        }
        return taken > 3;
    });
    // They wait as one report, not one each.
    const std::size_t waiting = queue->pendingCount();
    put("b", Entry::goodXml);
    auto reportOfB = aReports.end();
    const bool bReported =
        waitUntil([&] { return store->object("b").has_value(); }) && runUntil([&] {
            reportOfB = std::find_if(aReports.begin(), aReports.end(), [](const Report& report) {
                return std::find(report.second.begin(), report.second.end(), "b") != report.second.end();
            });
            return reportOfB != aReports.end();
        });
    stop = true;
    engine.join();
    ASSERT_TRUE(rewritten && bReported);
    EXPECT_EQ(waiting, 1u);
    // The report waiting carries b, or, when it went out just before b was taken, the next one.
    EXPECT_LE(reportOfB - aReports.begin(), 1);
}

TEST_F(DirectoryCloudStoreTest, WritesLeaveNoTemporaryInTheFolderAndOnlyOldOnesBesideItAreRemoved) {
    const auto temporary = DirectoryCloudStore::temporaryFolder(cloud);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const std::vector<std::pair<std::string, bool>> files{
        {".keymap.plist.AbC123", false}, // a killed write's
        {".%2Ehidden.plist.AbC123", false},
        {".notes.txt.AbC123", true}, // no write's
        {".keymap.plist.AbC1234", true},
        {".keymap.plist.XyZ789", true}, // fresh: a write may be at work on it
    };
    for (const auto& [name, kept] : files) {
        folder.write(temporary / name, "partial");
        if (name != ".keymap.plist.XyZ789") {
            std::filesystem::last_write_time(temporary / name, old);
        }
    }
    // In the shared folder they are no one's to remove.
    place("", ".keymap.plist.AbC123", "partial");
    place("Z", ".keymap.plist.AbC123", "partial");
    std::filesystem::last_write_time(cloud / ".keymap.plist.AbC123", old);
    std::filesystem::last_write_time(cloud / "Z" / ".keymap.plist.AbC123", old);
    const auto store = open(aReports);
    for (const auto& [name, kept] : files) {
        EXPECT_EQ(std::filesystem::exists(temporary / name), kept) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(cloud / ".keymap.plist.AbC123"));
    EXPECT_TRUE(std::filesystem::exists(cloud / "Z" / ".keymap.plist.AbC123"));

    store->set("superhuman", "keymap");
    store->removeObject("keymap");
    letCarry(*store);
    const std::vector<std::string> own = namesIn("A");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(DirectoryCloudStore::keyOfWriteName(own[0]), "keymap") << own[0];
}

TEST_F(DirectoryCloudStoreTest, AnotherStoreOnTheFolderHearsOfChangesAndNeverOfItsOwn) {
    const auto a = open(aReports);
    const auto b = open(bReports, "B");
    a->set("one", "k1");
    // The file keeps whole seconds: the writer holds what the reader finds, and takes its own
    // file for no change.
    a->set(Dictionary{{"v", 2}, {"at", PropertyList::Date{1'700'000'000.25}}}, "k2");
    const PropertyList k2(Dictionary{{"v", 2}, {"at", PropertyList::Date{1'700'000'000}}});
    EXPECT_EQ(a->object("k2"), k2);
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "k1") && holds(bReports, "k2"); }));
    EXPECT_EQ(b->object("k2"), k2);
    bReports.clear();
    a->removeObject("k1");
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "k1"); }));
    EXPECT_FALSE(b->object("k1"));
    EXPECT_EQ(b->keys(), std::vector<std::string>{"k2"});

    // A machine new to the folder: its first write reaches both, and so does its next one, in the
    // folder now watched.
    writeAs("Z", "marker", true);
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "marker") && holds(bReports, "marker"); }));
    writeAs("Z", "next", true);
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "next") && holds(bReports, "next"); }));
    EXPECT_EQ(keysIn(aReports), (std::vector<std::string>{"marker", "next"}));
}

TEST_F(DirectoryCloudStoreTest, AWriteMadeAfterSeeingAnotherWinsWhateverTheClocksSay) {
    const auto yearAhead = std::make_shared<ManualClock>(
        AbsoluteTime::fromSecondsSince1970(now + 365 * secondsPerDay), Uptime{});
    const auto a = open(aReports, "A", yearAhead);
    const auto b = open(bReports, "B");
    a->set(1, "k");
    ASSERT_TRUE(runUntil([&] { return b->object("k") == PropertyList(1); }));
    b->set(2, "k");
    ASSERT_TRUE(runUntil([&] { return a->object("k") == PropertyList(2); }));
    EXPECT_EQ(b->object("k"), PropertyList(2));
    a->removeObject("k");
    ASSERT_TRUE(runUntil([&] { return !b->object("k"); }));
    b->set(3, "k");
    ASSERT_TRUE(runUntil([&] { return a->object("k") == PropertyList(3); }));

    // Writes that never saw each other: every store ends on one of them.
    a->set("a", "j");
    b->set("b", "j");
    ASSERT_TRUE(runUntil([&] { return a->object("j") && a->object("j") == b->object("j"); }));
}

TEST_F(DirectoryCloudStoreTest, ReadsTheEarlierLayoutAndNeverWritesThere) {
    for (const auto& [key, value] : {std::pair{"keymap", "gmail"}, {"theme", "dark"}, {"notes", "n"}}) {
        folder.write(fileOf("", key), xmlOf(value));
    }
    auto top = [this] {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& entry : std::filesystem::directory_iterator(cloud)) {
            files[entry.path().filename().string()] =
                entry.is_regular_file() ? std::pair(*FileIO::readWhole(entry.path()),
                                                    std::filesystem::last_write_time(entry.path()))
                                        : std::pair(std::string("folder"), std::filesystem::file_time_type());
        }
        return files;
    };
    auto before = top();
    const auto a = open(aReports);
    EXPECT_EQ(a->keys(), (std::vector<std::string>{"keymap", "notes", "theme"}));
    EXPECT_EQ(a->object("theme"), PropertyList("dark"));
    a->set("superhuman", "keymap");
    a->removeObject("theme");
    before["A"] = {"folder", {}};
    EXPECT_EQ(top(), before);
    const auto b = open(bReports, "B");
    EXPECT_EQ(b->keys(), (std::vector<std::string>{"keymap", "notes"}));
    EXPECT_EQ(b->object("keymap"), PropertyList("superhuman"));

    // An earlier version still writes there: older than any write in a machine's folder.
    place("", "keymap.plist", xmlOf("gmail again"));
    place("", "notes.plist", xmlOf("n2"));
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "notes"); }));
    EXPECT_EQ(a->object("notes"), PropertyList("n2"));
    EXPECT_EQ(a->object("keymap"), PropertyList("superhuman"));
    EXPECT_EQ(keysIn(aReports), std::vector<std::string>{"notes"});
}

TEST_F(DirectoryCloudStoreTest, ARemovalStaysWhenAnOldCopyComesBack) {
    const auto a = open(aReports);
    const auto b = open(bReports, "B");
    a->set("v", "k");
    const std::string oldCopy = *FileIO::readWhole(fileOf("A", "k"));
    const std::string oldName = fileOf("A", "k").filename().string();
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "k"); }));
    b->removeObject("k");
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "k"); }));
    EXPECT_FALSE(a->object("k"));
    // The write the removal replaced goes from the folder of the machine that made it, once the
    // removal could be carried.
    ASSERT_TRUE(waitUntil([&] { return a->object("k") == std::nullopt; }));
    EXPECT_TRUE(std::filesystem::exists(fileOf("A", "k")));
    letCarry(*a);
    EXPECT_FALSE(std::filesystem::exists(fileOf("A", "k")));
    aReports.clear();
    bReports.clear();

    // Old copies come back: the writer's own, a file of the earlier layout, an older machine's.
    place("A", oldName, oldCopy);
    place("", "k.plist", xmlOf("v"));
    place("Z", DirectoryCloudStore::writeFileName("k", {now - 60, "Z"}), writeOf("Z", "v", now - 60));
    // Written after them, so that once it is heard of, they were read.
    writeAs("Z", "probe", true);
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "probe") && holds(bReports, "probe"); }));
    EXPECT_FALSE(a->object("k"));
    EXPECT_FALSE(b->object("k"));
    EXPECT_FALSE(open(aReports, "C")->object("k"));
    EXPECT_EQ(keysIn(aReports), std::vector<std::string>{"probe"});
    EXPECT_EQ(keysIn(bReports), std::vector<std::string>{"probe"});
}

TEST_F(DirectoryCloudStoreTest, ItsOwnFileGoneOrSpoiledIsWrittenBack) {
    const std::vector<std::pair<std::string, std::function<void()>>> spoilers{
        {"removed", [&] { std::filesystem::remove(fileOf("A", "k")); }},
        {"damaged", [&] { place("A", "k.plist", "damaged"); }},
        {"an older copy", [&] { writeAs("A", "k", "old", now - 60); }},
        {"its folder removed",
         [&] {
             std::filesystem::rename(cloud / "A", folder.path() / "removed");
             std::filesystem::remove_all(folder.path() / "removed");
         }},
    };
    const auto a = open(aReports);
    a->set("v", "k");
    const CloudWrite written = *writeIn("A", "k");
    for (const auto& [name, spoil] : spoilers) {
        spoil();
        // The damaged file is a name of its own beside the write: healed once it is gone too.
        EXPECT_TRUE(waitUntil([&] {
            return writeIn("A", "k") == written && !std::filesystem::exists(cloud / "A" / "k.plist");
        })) << name;
        // A machine that joins now finds it.
        std::vector<Report> joined;
        EXPECT_EQ(open(joined, "C")->object("k"), PropertyList("v")) << name;
    }
    // The damaged file is told, once.
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_NE(log->lines()[0].find("k.plist in this machine's folder"), std::string::npos) << log->lines()[0];
}

TEST_F(DirectoryCloudStoreTest, RemovalsExpireOnceNoOlderWriteIsLeft) {
    // A machine that no longer runs wrote one of the keys before.
    writeAs("Z", "kept", "z", now - 60);
    const auto a = open(aReports);
    for (const char* key : {"gone", "kept"}) {
        a->set("v", key);
        a->removeObject(key);
        ASSERT_TRUE(writeIn("A", key)) << key;
    }
    clock->advance(DirectoryCloudStore::markerLifetime.inSeconds() - secondsPerDay);
    ASSERT_TRUE(a->synchronize());
    EXPECT_TRUE(std::filesystem::exists(fileOf("A", "gone")));
    clock->advance(2 * secondsPerDay);
    ASSERT_TRUE(a->synchronize());
    EXPECT_FALSE(std::filesystem::exists(fileOf("A", "gone")));
    // Without it the older write would come back.
    EXPECT_TRUE(std::filesystem::exists(fileOf("A", "kept")));
    EXPECT_TRUE(a->keys().empty());
    queue->runPending();
    EXPECT_TRUE(aReports.empty());
}

TEST_F(DirectoryCloudStoreTest, AFolderReplacedWholeIsReadAgain) {
    folder.write(fileOf("", "old"), xmlOf(true));
    const auto store = open(aReports);
    folder.write(folder.path() / "next" / "Z" / "new.plist", writeOf("Z", true));
    std::filesystem::rename(cloud, folder.path() / "gone");
    std::filesystem::rename(folder.path() / "next", cloud);
    // The store reads the new folder before its report reaches the queue, so wait for both.
    ASSERT_TRUE(runUntil([&] { return store->object("new") && !store->object("old"); }));
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "old") && holds(aReports, "new"); }));
    // The watch follows the new folder.
    writeAs("Z", "later", true);
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "later"); }));
}

TEST_F(DirectoryCloudStoreTest, WritesIntoACloudFolderOnAnotherFileSystem) {
    // In memory, another file system than the temporary folder's where the machine has one.
    std::string memoryPattern = "/dev/shm/kestrova-test-XXXXXX";
    const bool inMemory = ::mkdtemp(memoryPattern.data()) != nullptr;
    const std::filesystem::path memory =
        inMemory ? std::filesystem::path(memoryPattern) : folder.path() / "memory";
    const auto deviceOf = [](const std::filesystem::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
    };
    struct Case {
        const char* name;
        std::function<bool(const std::filesystem::path& cloud, SmallFileSystem& mounted)> make;
    };
    const std::vector<Case> cases{
        {"a tmpfs mounted on it",
         [](const std::filesystem::path& at, SmallFileSystem& mounted) {
             std::filesystem::create_directories(at);
             return mounted.mount(at, 1 << 20);
         }},
        {"a folder in memory bound on it",
         [&](const std::filesystem::path& at, SmallFileSystem& mounted) {
             std::filesystem::create_directories(at);
             std::filesystem::create_directories(memory / "bound");
             return inMemory && mounted.bind(memory / "bound", at);
         }},
        {"a link to a folder in memory",
         [&](const std::filesystem::path& at, SmallFileSystem&) {
             std::filesystem::create_directories(memory / "linked");
             std::filesystem::create_symlink(memory / "linked", at);
             return inMemory && deviceOf(memory) != deviceOf(folder.path());
         }},
    };
    std::vector<std::string> ran;
    for (const Case& test : cases) {
        cloud = folder.path() / (std::string("cloud of ") + test.name);
        SmallFileSystem mounted;
        if (!test.make(cloud, mounted)) {
            continue;
        }
        ran.emplace_back(test.name);
        log = std::make_shared<CapturingSystemLog>();
        std::vector<Report> reports;
        const auto a = open(reports);
        EXPECT_TRUE(a->set("superhuman", "keymap")) << test.name;
        EXPECT_TRUE(a->set("gmail", "keymap")) << test.name;
        a->removeObject("theme");
        EXPECT_EQ(open(reports, "B")->object("keymap"), PropertyList("gmail")) << test.name;
        letCarry(*a);
        // Nothing but the write itself in the folder.
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cloud)) {
            entries.push_back(std::filesystem::relative(entry.path(), cloud).string());
        }
        std::sort(entries.begin(), entries.end());
        ASSERT_EQ(entries.size(), 2u) << test.name;
        EXPECT_EQ(entries[0], "A") << test.name;
        EXPECT_EQ(DirectoryCloudStore::keyOfWriteName(entries[1].substr(2)), "keymap") << entries[1];
        EXPECT_EQ(log->lines(), std::vector<std::string>{}) << test.name;
    }
    if (inMemory) {
        std::filesystem::remove_all(memory);
    }
    if (ran.empty()) {
        GTEST_SKIP() << "this process may not mount, and /dev/shm is no other file system";
    }
    const std::string which = fmt::format("{}", fmt::join(ran, "; "));
    RecordProperty("ran", which);
    std::cout << "cloud folder on another file system: " << which << "\n";
}

TEST_F(DirectoryCloudStoreTest, ADeletionInAnotherTreeWhileTheOwnerWritesAgainMeetsNoConflict) {
    // Two trees carried by an engine that skips a file changed on one side and removed on the other.
    const auto aTree = folder.path() / "a" / "cloud";
    const auto bTree = folder.path() / "b" / "cloud";
    FakeFileSyncEngine engine(aTree, bTree, FakeFileSyncEngine::Conflicts::skip);
    std::vector<Report> reports;
    cloud = aTree;
    const auto a = open(reports);
    cloud = bTree;
    const auto b = open(reports, "B");
    auto settle = [&] {
        for (int round = 0; round < 10 && engine.run() > 0; ++round) {
            a->synchronize();
            b->synchronize();
        }
        a->synchronize();
        b->synchronize();
    };
    a->set(1, "k");
    settle();
    ASSERT_EQ(b->object("k"), PropertyList(1));
    for (const auto& entry : std::filesystem::directory_iterator(bTree / "A")) {
        std::filesystem::remove(entry.path());
    }
    a->set(2, "k");
    settle();
    EXPECT_EQ(b->object("k"), PropertyList(2));
    EXPECT_EQ(a->object("k"), PropertyList(2));
    EXPECT_EQ(engine.conflicted(), std::set<std::string>{});
}

TEST_F(DirectoryCloudStoreTest, AnEngineThatPullsWhatItAnnouncedCarriesABurstWithoutHoldingBack) {
    const auto aTree = folder.path() / "a" / "cloud";
    const auto bTree = folder.path() / "b" / "cloud";
    FakeFileSyncEngine engine(aTree, bTree, FakeFileSyncEngine::Conflicts::skip,
                              FakeFileSyncEngine::Pulls::announcedFirst);
    std::vector<Report> reports;
    cloud = aTree;
    const auto a = open(reports);
    cloud = bTree;
    const auto b = open(reports, "B");
    // Each change lands while the engine has announced the one before and not yet pulled it.
    for (std::int64_t value = 1; value <= 8; ++value) {
        a->set(value, "k");
        engine.run();
        b->synchronize();
    }
    // The last comes in its turn.
    clock->advance(DirectoryCloudStore::writeSpacing.inSeconds());
    queue->advance(DirectoryCloudStore::writeSpacing.inSeconds());
    for (int round = 0; round < 10 && engine.run() > 0; ++round) {
        b->synchronize();
    }
    b->synchronize();
    EXPECT_EQ(engine.heldBack(), 0u);
    EXPECT_EQ(b->object("k"), PropertyList(8));
    // Once the last has had time to be carried, the one before it goes too.
    letCarry(*a);
    engine.run();
    engine.run();
    cloud = bTree;
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{fileOf("A", "k").filename().string()});
    EXPECT_EQ(engine.heldBack(), 0u);
}

TEST_F(DirectoryCloudStoreTest, AStreamOfChangesOfAKeyWritesAtItsPaceForAnEngineThatPullsLate) {
    const auto aTree = folder.path() / "a" / "cloud";
    const auto bTree = folder.path() / "b" / "cloud";
    FakeFileSyncEngine engine(aTree, bTree, FakeFileSyncEngine::Conflicts::skip,
                              FakeFileSyncEngine::Pulls::announcedFirst);
    std::vector<Report> reports;
    cloud = bTree;
    const auto b = open(reports, "B");
    cloud = aTree;
    const auto a = open(reports);
    // A change every quarter of a second for a hundred seconds; the engine looks every twenty
    // and pulls at its next look what it found at the one before.
    constexpr double step = 0.25;
    constexpr double engineEvery = 20;
    std::size_t mostFiles = 0;
    const auto pass = [&](double seconds) {
        clock->advance(seconds);
        queue->advance(seconds);
        mostFiles = std::max(mostFiles, namesIn("A").size());
        if (std::fmod(clock->uptime().seconds(), engineEvery) < seconds) {
            engine.run();
            b->synchronize();
        }
    };
    std::int64_t value = 0;
    for (; value < 400; ++value) {
        a->set(value + 1, "k");
        pass(step);
    }
    for (int look = 0; look < 8; ++look) {
        pass(engineEvery);
    }
    EXPECT_EQ(b->object("k"), PropertyList(value));
    EXPECT_EQ(engine.heldBack(), 0u) << "a pull found a file it announced gone";
    // About one a second stays its minute.
    EXPECT_LE(mostFiles, static_cast<std::size_t>(DirectoryCloudStore::carryTime.inSeconds() /
                                                  DirectoryCloudStore::writeSpacing.inSeconds()) +
                             3);
}

TEST_F(DirectoryCloudStoreTest, AReplacedWriteStaysUntilTheOneAfterItCouldBeCarried) {
    const auto a = open(aReports);
    const auto b = open(bReports, "B");
    a->set(1, "k");
    const std::string first = fileOf("A", "k").filename().string();
    a->set(2, "k");
    const std::string second = fileOf("A", "k").filename().string();
    EXPECT_EQ(namesIn("A"), (std::vector<std::string>{first, second}));
    // Each stays its time after the write that replaced it, however quick they come.
    clock->advance(DirectoryCloudStore::carryTime.inSeconds() / 2);
    a->set(3, "k");
    const std::string third = fileOf("A", "k").filename().string();
    EXPECT_EQ(namesIn("A"), (std::vector<std::string>{first, second, third}));
    clock->advance(DirectoryCloudStore::carryTime.inSeconds() / 2);
    ASSERT_TRUE(a->synchronize());
    EXPECT_EQ(namesIn("A"), (std::vector<std::string>{second, third}));
    letCarry(*a);
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{third});
    // An older write of its own that comes back is no write that stood: it goes at once.
    place("A", first, writeOf("A", 1, now));
    ASSERT_TRUE(runUntil([&] { return !std::filesystem::exists(cloud / "A" / first); }));

    // Replaced by another machine's write: it stays as long.
    ASSERT_TRUE(runUntil([&] { return b->object("k") == PropertyList(3); }));
    b->set(4, "k");
    ASSERT_TRUE(runUntil([&] { return a->object("k") == PropertyList(4); }));
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{third});
    letCarry(*a);
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{});
}

TEST_F(DirectoryCloudStoreTest, ReplacedWritesStayAFewAndTheirTimeWhateverTheRestarts) {
    // A run a few seconds long at a time, each on an uptime of its own, as a program killed and
    // started again every few seconds.
    constexpr double runLength = 5;
    double wall = now;
    const auto run = [&](const std::function<void(DirectoryCloudStore&)>& work) {
        const auto runClock =
            std::make_shared<ManualClock>(AbsoluteTime::fromSecondsSince1970(wall), Uptime{});
        std::vector<Report> reports;
        const auto store = open(reports, "A", runClock);
        work(*store);
        wall += runLength;
    };
    for (std::int64_t value = 1; value <= 40; ++value) {
        run([value](DirectoryCloudStore& store) { store.set(value, "k"); });
        EXPECT_LE(namesIn("A").size(), DirectoryCloudStore::keptWrites + 1) << "after start " << value;
    }
    const std::string last = fileOf("A", "k").filename().string();
    EXPECT_GE(namesIn("A").size(), 2u) << "the writes just replaced stay";
    // Once the last has stood its time, by the stamps' clock, a start finds only it.
    wall += DirectoryCloudStore::carryTime.inSeconds();
    run([](DirectoryCloudStore& store) { EXPECT_EQ(store.object("k"), PropertyList(40)); });
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{last});
}

TEST_F(DirectoryCloudStoreTest, AWriteOfItsOwnThatStandsAgainIsKeptAndNoLongerWaitedOn) {
    const auto a = open(aReports);
    a->set(1, "k");
    const std::string own = fileOf("A", "k").filename().string();
    place("B", DirectoryCloudStore::writeFileName("k", {now + 10, "B"}), writeOf("B", 2, now + 10));
    ASSERT_TRUE(runUntil([&] { return a->object("k") == PropertyList(2); }));
    // The write that replaced it goes, as when an engine takes back a file it had not finished.
    std::filesystem::remove(fileOf("B", "k"));
    ASSERT_TRUE(runUntil([&] { return a->object("k") == PropertyList(1); }));
    letCarry(*a);
    queue->runPending();
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{own});
    EXPECT_EQ(queue->pendingCount(), 0u) << "a store that waits for its standing write to be carried "
                                            "waits again every time it has waited";
}

TEST_F(DirectoryCloudStoreTest, WhatStandsInItsOwnFolderThatIsNoWriteOfItsOwnIsClearedAndToldOnce) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<bool()> cleared;
        const char* told;
    };
    const auto keyFile = [this] { return cloud / "A" / DirectoryCloudStore::fileName("k"); };
    std::vector<Case> cases{
        {"a folder holding a file in place of its key's file",
         [&] { folder.write(keyFile() / "inside", "x"); },
         [&] { return !std::filesystem::exists(keyFile()); }, "moved to"},
        {"an empty folder in place of its key's file",
         [&] { std::filesystem::create_directories(keyFile()); },
         [&] { return !std::filesystem::exists(keyFile()); }, "removed"},
        {"a file in place of its own folder",
         [&] {
             // The store may be writing its folder back meanwhile.
             ASSERT_TRUE(waitUntil([&] {
                 std::error_code error;
                 std::filesystem::remove_all(cloud / "A", error);
                 return !error;
             }));
             folder.write(cloud / "A", "not a folder");
         },
         [&] { return std::filesystem::is_directory(cloud / "A"); }, "was no folder"},
        {"another machine's write copied in", [&] { folder.write(keyFile(), writeOf("Z", "copied")); },
         [&] { return !std::filesystem::exists(keyFile()); }, "another machine's"},
    };
    // Names of a key's and "@" that no write has.
    for (const char* name : {"k@notatime.plist", "k@1e400.plist", "k@1800000000.000000"}) {
        const auto path = [this, name] { return cloud / "A" / name; };
        cases.push_back({name, [this, path] { folder.write(path(), writeOf("A", "odd")); },
                         [path] { return !std::filesystem::exists(path()); }, "no write's name"});
    }
    for (const Case& test : cases) {
        // Named apart from what the lines tell, which name the folder.
        cloud = folder.path() / fmt::format("case {}", &test - cases.data());
        log = std::make_shared<CapturingSystemLog>();
        std::vector<Report> reports;
        const auto a = open(reports);
        test.spoil();
        ASSERT_TRUE(a->synchronize()) << test.name;
        EXPECT_TRUE(a->set("v", "k")) << test.name;
        test.spoil();
        ASSERT_TRUE(a->synchronize()) << test.name;
        EXPECT_TRUE(a->set("w", "k")) << test.name;
        EXPECT_TRUE(test.cleared()) << test.name;
        EXPECT_EQ(writeIn("A", "k")->value, PropertyList("w")) << test.name;
        EXPECT_EQ(open(reports, "B")->object("k"), PropertyList("w")) << test.name;
        // Told once, whatever else the watch met while the entry was put there.
        const std::vector<std::string> lines = log->lines();
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << test.name;
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(test.told) != std::string::npos; }),
            1)
            << test.name << "\n"
            << fmt::format("{}", fmt::join(lines, "\n"));
    }
}

TEST_F(DirectoryCloudStoreTest, AWriteOfItsOwnMisnamedWhileItRunsIsClearedAndToldOnce) {
    const auto a = open(aReports);
    ASSERT_TRUE(a->set("v", "k"));
    const auto toldOf = [this](const std::string& name) {
        const std::vector<std::string> lines = log->lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(name + " ") && line.find("no write's name") != std::string::npos;
        });
    };
    // Only the watch hears of them: nothing here reads the folder whole.
    for (const std::string name : {"k@notatime.plist", "k@1800000000.000000"}) {
        place("A", name, writeOf("A", "odd"));
        EXPECT_TRUE(waitUntil([&] {
            return !std::filesystem::exists(cloud / "A" / name) && toldOf(name) > 0;
        })) << name
            << "\n"
            << fmt::format("{}", fmt::join(log->lines(), "\n"));
        EXPECT_EQ(toldOf(name), 1) << name;
    }
    EXPECT_EQ(a->object("k"), PropertyList("v"));
}

TEST_F(DirectoryCloudStoreTest, AFileNestedWithoutEndIsPassedOverToldOnceAndWrittenOverWhereItsOwn) {
    const std::string deep = BinaryListBytes::nested(100'000);
    writeAs("Z", "a", "first");
    writeAs("Z", "b", "first");
    place("Z", DirectoryCloudStore::writeFileName("keymap", {now, "Z"}), deep);
    place("", DirectoryCloudStore::fileName("keymap"), deep);
    place("A", DirectoryCloudStore::writeFileName("keymap", {now, "A"}), deep);
    const auto a = open(aReports);
    EXPECT_EQ(a->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{});
    // While it runs, one takes the place of a newer write beside a good one; the good writes of
    // others still arrive.
    place("Z", DirectoryCloudStore::writeFileName("a", {now + 1, "Z"}), deep);
    writeAs("Z", "b", "second", now + 1);
    ASSERT_TRUE(runUntil([&] { return a->object("b") == PropertyList("second"); }));
    EXPECT_EQ(a->object("a"), PropertyList("first"));
    EXPECT_TRUE(a->set("mine", "keymap"));
    EXPECT_EQ(writeIn("A", "keymap")->value, PropertyList("mine"));
    ASSERT_TRUE(a->synchronize());
    const std::vector<std::string> lines = log->lines();
    EXPECT_EQ(open(bReports, "B")->object("keymap"), PropertyList("mine"));
    const auto told = [&lines](const std::string& what) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    EXPECT_EQ(told("is passed over"), 3) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_EQ(told("no write of this machine's"), 1) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_EQ(lines.size(), 4u) << fmt::format("{}", fmt::join(lines, "\n"));
}

TEST_F(DirectoryCloudStoreTest, AFileOfItsOwnThatTheProcessHadNoMeansToReadStays) {
    const auto a = open(aReports);
    a->set("v", "k");
    const std::filesystem::path own = fileOf("A", "k");
    const std::string bytes = *FileIO::readWhole(own);
    {
        // Room for the folders to be opened, and for nothing more.
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        struct rlimit narrow = limit;
        narrow.rlim_cur = static_cast<rlim_t>(lowestFree + 2);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &narrow), 0);
        const bool synchronized = a->synchronize();
        ::setrlimit(RLIMIT_NOFILE, &limit);
        EXPECT_TRUE(synchronized);
    }
    EXPECT_EQ(FileIO::readWhole(own), bytes);
    EXPECT_EQ(a->object("k"), PropertyList("v"));
    ASSERT_TRUE(a->synchronize());
    EXPECT_EQ(namesIn("A"), std::vector<std::string>{own.filename().string()});
    // Whether the shortage cut a reading short depends on what else had a descriptor open: at
    // most that is told, and nothing of the file.
    const std::vector<std::string> lines = log->lines();
    EXPECT_LE(lines.size(), 1u) << fmt::format("{}", fmt::join(lines, "\n"));
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("cut short for want of file descriptors"), std::string::npos) << line;
    }
}

TEST_F(DirectoryCloudStoreTest, AChangeOfAMachinesFileAsTheEarlierLayoutWroteItIsToldOnce) {
    const auto a = open(aReports);
    writeAs("O", "k", "theirs", now - 60);
    ASSERT_TRUE(runUntil([&] { return a->object("k") == PropertyList("theirs"); }));
    // Before this machine wrote the key, that is only another machine's write.
    EXPECT_FALSE(a->earlierVersionWrites());
    a->set("mine", "k");
    writeAs("O", "k", "theirs again", now - 30);
    ASSERT_TRUE(runUntil([&] { return a->earlierVersionWrites(); }));
    writeAs("O", "k", "and again", now - 20);
    writeAs("Z", "probe", true);
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "probe"); }));
    EXPECT_EQ(a->object("k"), PropertyList("mine"));
    const auto lines = log->lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("earlier version") != std::string::npos; }),
              1)
        << fmt::format("{}", fmt::join(lines, "\n"));
}

TEST_F(DirectoryCloudStoreTest, ARemovalByAClockPastTheLastReadingStands) {
    const auto farAhead = std::make_shared<ManualClock>(
        AbsoluteTime::fromSecondsSince1970(SyncClock::latestReading +
                                           2 * DirectoryCloudStore::markerLifetime.inSeconds()),
        Uptime{});
    const auto a = open(aReports, "A", farAhead);
    a->set("v", "k");
    a->removeObject("k");
    ASSERT_TRUE(a->synchronize());
    // An older write carried in later stays hidden by it.
    writeAs("Z", "k", "old", now);
    ASSERT_TRUE(a->synchronize());
    EXPECT_EQ(a->object("k"), std::nullopt);
    EXPECT_EQ(open(bReports, "B")->object("k"), std::nullopt);
}

TEST_F(DirectoryCloudStoreTest, ACloudFolderOthersMayReadIsMadeThisUsersAlone) {
    std::filesystem::create_directories(cloud);
    std::filesystem::permissions(cloud, std::filesystem::perms(0755));
    open(aReports);
    struct stat status {};
    ASSERT_EQ(::stat(cloud.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(DirectoryCloudStoreTest, AWriteOfItsIdThatItNeverMadeIsToldOnce) {
    const auto a = open(aReports);
    a->set("v", "k");
    // Another machine with the same id writes in the same folder.
    for (const double at : {now + 1, now + 2}) {
        writeAs("A", "k", "elsewhere", at);
        ASSERT_TRUE(waitUntil([&] { return a->object("k") == PropertyList("elsewhere"); }));
        writeAs("A", "k", "again", at + 0.5);
        ASSERT_TRUE(waitUntil([&] { return a->object("k") == PropertyList("again"); }));
    }
    ASSERT_EQ(log->lines().size(), 1u) << fmt::format("{}", fmt::join(log->lines(), "\n"));
    EXPECT_NE(log->lines()[0].find("another machine uses its id"), std::string::npos) << log->lines()[0];
}

TEST_F(DirectoryCloudStoreTest, AnEarlierVersionsRecordIsAnsweredByItsStampAndItsChangeIsToldOnce) {
    const auto record = [](const char* value, double at, const char* by) {
        return xmlOf(Dictionary{{"v", value}, {"at", at}, {"by", by}});
    };
    const auto valueIn = [](const DirectoryCloudStore& store) {
        const auto record = store.object("keymap");
        const PropertyList* value = record ? record->find("v") : nullptr;
        return value && value->string() ? *value->string() : std::string("(none)");
    };
    const auto a = open(aReports);
    a->set(Dictionary{{"v", "mine"}, {"at", now}, {"by", "A"}}, "keymap");
    EXPECT_FALSE(a->earlierVersionWrites());
    // Older than this machine's record: not answered, but told, as the earlier version writes on.
    place("", "keymap.plist", record("older", now - 60, "O"));
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "keymap"); }));
    EXPECT_EQ(valueIn(*a), "mine");
    EXPECT_TRUE(a->earlierVersionWrites());
    // Newer: answered.
    place("", "keymap.plist", record("newer", now + 60, "O"));
    ASSERT_TRUE(waitUntil([&] { return valueIn(*a) == "newer"; }));
    // A write after it, as the service writes a later change, wins again.
    a->set(Dictionary{{"v", "later"}, {"at", now + 61}, {"by", "A"}}, "keymap");
    EXPECT_EQ(valueIn(*a), "later");
    EXPECT_EQ(valueIn(*open(bReports, "B")), "later");
    const auto lines = log->lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("earlier version") != std::string::npos; }),
              1)
        << fmt::format("{}", fmt::join(lines, "\n"));
}

TEST_F(DirectoryCloudStoreTest, AReleasedStoreReportsNothing) {
    auto a = open(aReports);
    const auto b = open(bReports, "B");
    a.reset();
    b->set("v", "k");
    writeAs("Z", "marker", true);
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "marker"); }));
    queue->runPending();
    EXPECT_TRUE(aReports.empty());
    EXPECT_EQ(keysIn(bReports), std::vector<std::string>{"marker"});
}

} // namespace
} // namespace kestrova::platform
