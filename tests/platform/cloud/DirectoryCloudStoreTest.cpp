#include "platform/cloud/DirectoryCloudStore.hpp"

#include "core/support/BinaryPropertyList.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/SmallFileSystem.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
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

class DirectoryCloudStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<DirectoryCloudStore> open(std::vector<Report>& reports) {
        auto store = DirectoryCloudStore::make(folder.path() / "cloud", queue, log, keyRank);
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

    /// What a folder shared with other machines may hold where a value's file belongs.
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

    static std::string xmlOf(const PropertyList& value) { return *PlistConversion::xmlFromValue(value); }
    static std::string binaryOf(const PropertyList& value) {
        const PropertyList::Data bytes = BinaryPropertyList::write(value);
        return {bytes.begin(), bytes.end()};
    }
    /// Puts `entry` in the cloud folder as the file of `key`: made aside and renamed into place, so
    /// that a store watching never finds the file missing.
    void put(const std::string& key, Entry entry) {
        const auto outside = folder.path() / "outside";
        folder.write("outside/secret.plist", xmlOf("secret"));
        std::filesystem::create_directories(outside / "folder.plist");
        std::filesystem::create_directories(folder.path() / "cloud");
        const auto aside = folder.path() / "cloud" / "entry.tmp";
        switch (entry) {
        case Entry::goodXml:
            folder.write("cloud/entry.tmp", xmlOf(xmlValue));
            break;
        case Entry::goodBinary:
            folder.write("cloud/entry.tmp", binaryOf(binaryValue));
            break;
        case Entry::absoluteLinkOut:
            std::filesystem::create_symlink(outside / "secret.plist", aside);
            break;
        case Entry::relativeLinkOut:
            std::filesystem::create_symlink("../outside/secret.plist", aside);
            break;
        case Entry::linkToAFolder:
            std::filesystem::create_symlink(outside / "folder.plist", aside);
            break;
        case Entry::fifo:
            ASSERT_EQ(::mkfifo(aside.c_str(), 0600), 0);
            break;
        case Entry::damaged:
            folder.write("cloud/entry.tmp", xmlOf(xmlValue).substr(0, 60));
            break;
        case Entry::nulInBinary:
            folder.write("cloud/entry.tmp", binaryOf(std::string("a\0b", 3)));
            break;
        }
        std::filesystem::rename(aside, folder.path() / "cloud" / DirectoryCloudStore::fileName(key));
    }

    TemporaryFolder folder;
    DirectoryCloudStore::KeyRank keyRank;
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<CapturingSystemLog> log = std::make_shared<CapturingSystemLog>();
    std::vector<Report> aReports;
    std::vector<Report> bReports;
};

TEST(DirectoryCloudStoreNames, KeysAreEncodedSoThatNoneNamesAPath) {
    const std::vector<std::pair<std::string, std::string>> encoded{
        {"keymap", "keymap.plist"},         {"snippet.1F2E-AB_c", "snippet.1F2E-AB_c.plist"},
        {".hidden", "%2Ehidden.plist"},     {"a b%", "a%20b%25.plist"},
        {"caf\xC3\xA9", "caf%C3%A9.plist"},
    };
    for (const auto& [key, name] : encoded) {
        EXPECT_EQ(DirectoryCloudStore::fileName(key), name) << key;
        EXPECT_EQ(DirectoryCloudStore::keyOfFileName(name), key) << name;
    }
    for (const char* name :
         {"%2E%2E%2Fx.plist", "%2E.%2Fx.plist", "a%2Fb.plist", ".keymap.plist", "keymap (1).plist",
          "keymap.plist.partial", ".keymap.plist.AbC123", "%2ehidden.plist", "%4Beymap.plist", "keymap",
          ".plist", "%ZZ.plist", "%2.plist"}) {
        EXPECT_FALSE(DirectoryCloudStore::keyOfFileName(name)) << name;
    }
}

TEST(DirectoryCloudStoreNames, TheFolderIsTheUsersDataFolder) {
    EXPECT_EQ(DirectoryCloudStore::resolveFolder("/data", "/home/u"),
              std::filesystem::path("/data/Kestrova/cloud"));
    EXPECT_EQ(DirectoryCloudStore::resolveFolder("relative", "/home/u"),
              std::filesystem::path("/home/u/.local/share/Kestrova/cloud"));
    EXPECT_EQ(DirectoryCloudStore::resolveFolder(std::nullopt, std::nullopt), std::nullopt);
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
    const auto reader = open(bReports);
    for (const auto& [key, value] : values) {
        EXPECT_EQ(reader->object(key), value) << key;
    }
    EXPECT_EQ(reader->keys().size(), values.size());
}

TEST_F(DirectoryCloudStoreTest, TheFolderIsMadeForThisUserOnly) {
    const auto store = open(aReports);
    struct stat status {};
    ASSERT_EQ(::stat((folder.path() / "cloud").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    folder.write("file", "not a folder");
    EXPECT_FALSE(DirectoryCloudStore::make(folder.path() / "file", queue, log, nullptr)->synchronize());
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
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "cloud" / "more.plist"));
}

TEST_F(DirectoryCloudStoreTest, AWriteTheDiskHasNoRoomForAnswersFalseAndIsLogged) {
    std::filesystem::create_directories(folder.path() / "cloud");
    SmallFileSystem disk;
    if (!disk.mount(folder.path() / "cloud", 64 * 1024)) {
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

TEST_F(DirectoryCloudStoreTest, FilesThatAreNoValueOfAKeyAreIgnored) {
    const std::string value = "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>real</string></plist>";
    folder.write("cloud/keymap.plist", value);
    folder.write("cloud/keymap (1).plist", value);
    folder.write("cloud/.keymap.plist.AbC123", value);
    folder.write("cloud/%2E%2E%2Fx.plist", value);
    folder.write("cloud/%2E.%2Fx.plist", value);
    folder.write("cloud/.hidden.plist", value);
    folder.write("cloud/garbage.plist", "not a property list");
    folder.write("cloud/large.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>" +
                                          std::string(2 << 20, 'x') + "</string></plist>");
    ASSERT_EQ(::mkfifo((folder.path() / "cloud" / "fifo.plist").c_str(), 0600), 0);
    const auto store = open(aReports);
    EXPECT_EQ(store->keys(), std::vector<std::string>{"keymap"});
    EXPECT_EQ(store->object("keymap"), PropertyList("real"));
}

TEST_F(DirectoryCloudStoreTest, OnlyGoodRegularFilesAreValuesAndNoGoodValueIsLost) {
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
        folder.write("cloud/" + numbered(number) + ".plist", xmlOf(PropertyList(std::int64_t(number))));
        if (held.size() < CloudLimits::maxKeys) {
            held.push_back(numbered(number));
        }
    }
    const auto store = open(aReports);
    EXPECT_EQ(store->keys(), held);
    EXPECT_EQ(store->object("good-xml"), xmlValue);
    EXPECT_EQ(store->object("good-binary"), binaryValue);
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_NE(log->lines()[0].find("v1022"), std::string::npos) << log->lines()[0];

    // While the store runs, each entry takes the place of a held value's file, and the links,
    // FIFOs and damaged files appear under new names too.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        put(numbered(index), entries[index].second);
        if (entries[index].second != Entry::goodXml && entries[index].second != Entry::goodBinary) {
            put("later-" + entries[index].first, entries[index].second);
        }
    }
    // The first key by name, written last: once it is read, so is everything before it.
    folder.write("cloud/good-binary.plist", xmlOf("last"));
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
    EXPECT_EQ(log->lines().size(), 1u);

    // A file that is gone is a key removed, and makes room for the next key by name.
    std::filesystem::remove(folder.path() / "cloud" / "v0000.plist");
    ASSERT_TRUE(runUntil([&] { return !store->object("v0000") && store->object("v1022"); }));
    EXPECT_EQ(store->keys().size(), CloudLimits::maxKeys);
}

TEST_F(DirectoryCloudStoreTest, TheTotalLimitHoldsOnReadAndTheSameKeysStayHeld) {
    for (const char* key : {"a", "b", "c"}) {
        folder.write(std::string("cloud/") + key + ".plist", xmlOf(std::string(400'000, 'x')));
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

TEST_F(DirectoryCloudStoreTest, FilesOfOthersNeverPushTheProgramsOwnKeysOut) {
    keyRank = [](std::string_view key) { return key == "keymap" || key == "theme" ? 0 : 1; };
    auto numbered = [](std::size_t number) { return fmt::format("{:04}", number); };
    // Files of no key of the program's that sort before all of its keys, more than a store holds.
    for (std::size_t number = 0; number < 1100; ++number) {
        folder.write("cloud/" + numbered(number) + ".plist", xmlOf(PropertyList(std::int64_t(number))));
    }
    folder.write("cloud/keymap.plist", xmlOf("superhuman"));
    const auto a = open(aReports);
    const auto b = open(bReports);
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
    folder.write("cloud/keymap.plist", xmlOf("gmail"));
    ASSERT_TRUE(runUntil([&] { return b->object("keymap") == PropertyList("gmail"); }));
}

TEST_F(DirectoryCloudStoreTest, AWriteOfWhatTheFileHoldsLeavesTheFileAlone) {
    const auto a = open(aReports);
    const auto b = open(bReports);
    const auto file = folder.path() / "cloud" / "k.plist";
    auto inode = [&file] {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    a->set("v", "k");
    const auto written = inode();
    // The other store writes the same before it has heard of the first write.
    b->set("v", "k");
    a->set("v", "k");
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(b->object("k"), PropertyList("v"));
    // A damaged file is no value: the store keeps the value, and a write of it mends the file.
    folder.write("cloud/k.plist", "damaged");
    a->set("v", "k");
    EXPECT_EQ(DirectoryCloudStore::valueOfFile("k", *FileIO::readWhole(file)), PropertyList("v"));
}

TEST_F(DirectoryCloudStoreTest, AKeyRewrittenWithoutEndHoldsBackNoOtherKey) {
    const auto store = open(aReports);
    // A sync engine gone wrong replaces one key's file again and again, each time with another value.
    std::atomic<bool> stop = false;
    std::thread engine([&] {
        for (std::int64_t number = 0; !stop; ++number) {
            folder.write("cloud/a.tmp", xmlOf(PropertyList(number)));
            std::filesystem::rename(folder.path() / "cloud" / "a.tmp", folder.path() / "cloud" / "a.plist");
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

TEST_F(DirectoryCloudStoreTest, OnlyOldTemporaryFilesOfValuesAreRemoved) {
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const std::vector<std::pair<std::string, bool>> files{
        {".keymap.plist.AbC123", false}, // a killed write's
        {".%2Ehidden.plist.AbC123", false},
        {".notes.txt.AbC123", true}, // no value's
        {".keymap.plist.AbC1234", true},
        {".keymap.plist.XyZ789", true}, // fresh: a write may be at work on it
    };
    for (const auto& [name, kept] : files) {
        folder.write("cloud/" + name, "partial");
        if (name != ".keymap.plist.XyZ789") {
            std::filesystem::last_write_time(folder.path() / "cloud" / name, old);
        }
    }
    const auto store = open(aReports);
    for (const auto& [name, kept] : files) {
        EXPECT_EQ(std::filesystem::exists(folder.path() / "cloud" / name), kept) << name;
    }
}

TEST_F(DirectoryCloudStoreTest, AnotherStoreOnTheFolderHearsOfChangesAndNeverOfItsOwn) {
    const auto a = open(aReports);
    const auto b = open(bReports);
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

    // Another program's write reaches both; by then each store has seen its own writes go by.
    folder.write("cloud/marker.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><true/></plist>");
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "marker") && holds(bReports, "marker"); }));
    EXPECT_EQ(keysIn(aReports), std::vector<std::string>{"marker"});
}

TEST_F(DirectoryCloudStoreTest, AFolderReplacedWholeIsReadAgain) {
    const std::string value = "<?xml version=\"1.0\"?><plist version=\"1.0\"><true/></plist>";
    folder.write("cloud/old.plist", value);
    const auto store = open(aReports);
    folder.write("next/new.plist", value);
    const auto cloud = folder.path() / "cloud";
    std::filesystem::rename(cloud, folder.path() / "gone");
    std::filesystem::rename(folder.path() / "next", cloud);
    // The store reads the new folder before its report reaches the queue, so wait for both.
    ASSERT_TRUE(runUntil([&] { return store->object("new") && !store->object("old"); }));
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "old") && holds(aReports, "new"); }));
    // The watch follows the new folder.
    folder.write("cloud/later.plist", value);
    ASSERT_TRUE(runUntil([&] { return holds(aReports, "later"); }));
}

TEST_F(DirectoryCloudStoreTest, AReleasedStoreReportsNothing) {
    auto a = open(aReports);
    const auto b = open(bReports);
    a.reset();
    b->set("v", "k");
    folder.write("cloud/marker.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><true/></plist>");
    ASSERT_TRUE(runUntil([&] { return holds(bReports, "marker"); }));
    queue->runPending();
    EXPECT_TRUE(aReports.empty());
    EXPECT_EQ(keysIn(bReports), std::vector<std::string>{"marker"});
}

} // namespace
} // namespace kestrova::platform
