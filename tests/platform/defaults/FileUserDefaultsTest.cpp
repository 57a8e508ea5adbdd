/*
 * Runs FileUserDefaults against real files in a temporary folder and checks values, neighbouring
 * files and log lines after the domain's file was written, damaged, replaced, removed or locked.
 * Many tests build a second object on the same folder and read through it, so that they see what
 * reached the disk and not just what the first holds in memory. Changes from outside are reported
 * on a watcher thread, so tests wait for a condition and declare the recorder before the objects
 * that report to it. Where a test changes the file with no program running, the writing object has
 * to be gone first, since a live one writes a missing file back.
 */
#include "platform/defaults/FileUserDefaults.hpp"

#include "platform/log/CapturingSystemLog.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/Eventually.hpp"
#include "support/platform/FakeInlineQueue.hpp"
#include "support/platform/OtherProgram.hpp"
#include "support/platform/RecordingKeyObserver.hpp"
#include "support/platform/ScopedEnvironment.hpp"
#include "support/platform/SmallFileSystem.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kestrova::platform {
namespace {

using Keys = std::vector<std::string>;

// Gives the names the tests build by hand: org.example.settings.plist, the same with .bad for a
// damaged file kept aside, and .org.example.settings.plist.lock for the lock.
const std::string domain = "org.example.settings";

// The body goes in as it is, with no escaping or checking, so a test can pass a number out of
// range, a wrong root or a NUL.
std::string xmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

bool contains(const Keys& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Each test gets a folder of its own; two defaults objects on it play two processes.
class FileUserDefaultsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder / (domain + ".plist"); }

    // Truncates and refills the same file, so hard links to it change too, and a reader can meet
    // it half-written. The unnamed stream closes at the end of the statement, so the text is
    // written out on return.
    void writeInPlace(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

    // Puts a new file at the name in one step: a reader finds the old text or the new, whole in
    // both cases, while a hard link to the old file keeps the old text.
    void replaceFile(const std::string& text) const {
        // Lies in the same folder because a rename cannot cross file systems.
        const auto temporary = folder / "elsewhere.tmp";
        std::ofstream(temporary, std::ios::binary) << text;
        std::filesystem::rename(temporary, file());
    }

    std::string fileText() const { return textOf(file()); }

    // A file that cannot be opened gives an empty string, as an empty one does. Polling code can
    // therefore call this while the file is missing.
    static std::string textOf(const std::filesystem::path& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }

    /// The log lines that mention `text`.
    std::size_t linesMentioning(const std::string& text) const {
        // Held in a variable so that both iterators come from one container, even if a watcher
        // thread logs in the meantime.
        const auto lines = log->lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    /// Writes ten keys with each of the two on two threads at once, then checks that a reader of
    /// `in` finds every key whose write succeeded. On a busy machine one writer may hold the lock
    /// longer than the other waits; that write fails and says so, but nothing is lost silently.
    void expectBothWritersKept(FileUserDefaults& first, FileUserDefaults& second,
                               const std::filesystem::path& in) {
        constexpr int count = 10;
        // The log is shared by the whole test and may hold such lines already, so just the growth
        // from here on is counted.
        const std::size_t reportedBefore = linesMentioning("another writer holds it");
        // Each thread fills the map at its own index and the maps are read after both joins, so
        // they need no lock.
        std::map<std::string, int> saved[2];
        auto writeKeys = [&](FileUserDefaults& defaults, int writer) {
            for (int index = 0; index < count; ++index) {
                const std::string key = "writer" + std::to_string(writer) + "." + std::to_string(index);
                if (defaults.setValue(key, PropertyList(index))) {
                    saved[writer][key] = index;
                }
            }
        };
        std::thread one([&] { writeKeys(first, 0); });
        std::thread two([&] { writeKeys(second, 1); });
        one.join();
        two.join();

        // Every write must either succeed or be logged exactly once. With 10 writes kept by one
        // and 9 by the other, one new log line makes 20; a write that failed without a word would
        // leave 19.
        EXPECT_EQ(saved[0].size() + saved[1].size() + linesMentioning("another writer holds it") -
                      reportedBefore,
                  2u * count);
        // Built after both writers are done, so it knows nothing but the file. A writer that saved
        // its own memory without taking in the other's keys would show up here as missing keys.
        const FileUserDefaults reader(in, domain, log);
        for (const auto& keys : saved) {
            for (const auto& [key, index] : keys) {
                EXPECT_EQ(reader.value(key), PropertyList(index)) << key;
            }
        }
    }

    // Must stay above the folder member, which is initialized from it; members are initialized in
    // the order of declaration.
    TemporaryFolder scratch;
    const std::filesystem::path folder = scratch.path();
    std::shared_ptr<CapturingSystemLog> log = std::make_shared<CapturingSystemLog>();
    std::shared_ptr<FakeInlineQueue> queue = std::make_shared<FakeInlineQueue>();
};

TEST_F(FileUserDefaultsTest, KeepsEveryKindInAnXmlFileThatAnotherReaderFinds) {
    const PropertyList::Dictionary values{
        {"flag", PropertyList(false)},
        {"count", PropertyList(std::int64_t{-3})},
        {"ratio", PropertyList(0.25)},
        {"name", PropertyList("Réponse")},
        {"bytes", PropertyList(PropertyList::Data{0, 1, 2})},
        {"when", PropertyList(PropertyList::Date{1700000000})},
        {"path", PropertyList(PropertyList::Array{PropertyList("Inbox"), PropertyList("Archive")})},
        {"stamp",
         PropertyList(PropertyList::Dictionary{{"at", PropertyList(1.5)}, {"by", PropertyList("mac")}})},
    };
    {
        // The scope ends the writer before the file is looked at, so the reader below cannot
        // depend on it still being there.
        FileUserDefaults writer(folder, domain, log);
        for (const auto& [key, value] : values) {
            EXPECT_TRUE(writer.setValue(key, value)) << key;
        }
        EXPECT_TRUE(writer.removeValue("flag"));
        // A removed flag must read as absent, which differs from a flag stored as false, the value
        // it had here.
        EXPECT_EQ(writer.value("flag"), std::nullopt);
    }
    // A search backwards from position 0 can match at the start only, so this checks that the text
    // begins with the XML declaration and is not in a binary format.
    EXPECT_EQ(fileText().rfind("<?xml", 0), 0u);

    const FileUserDefaults reader(folder, domain, log);
    for (const auto& [key, value] : values) {
        EXPECT_EQ(reader.value(key), key == "flag" ? std::nullopt : std::optional(value)) << key;
    }
}

TEST_F(FileUserDefaultsTest, AWriteInOneProcessIsReportedByTheOtherOnItsWatcherThread) {
    // Declared first: it must outlive the watcher threads that report to it.
    RecordingKeyObserver recorder;
    FileUserDefaults writer(folder, domain, log);
    FileUserDefaults other(folder, domain, log);
    const auto observation = other.observe({"a", "b"}, queue, recorder.observer());

    ASSERT_TRUE(writer.setValue("a", PropertyList("superhuman")));

    ASSERT_TRUE(recorder.waitForKey("a"));
    EXPECT_EQ(other.value("a"), PropertyList("superhuman"));
    // "b" is observed as well but was not written, so a report that named every observed key would
    // fail here.
    EXPECT_EQ(recorder.keys(), (Keys{"a"}));
    // The test's own thread made the write through the other object, so the report has to come
    // from a different thread.
    EXPECT_NE(recorder.threads().front(), std::this_thread::get_id());
}

TEST_F(FileUserDefaultsTest, TwoQuickWritesInARowAreBothSeen) {
    RecordingKeyObserver recorder;
    FileUserDefaults writer(folder, domain, log);
    FileUserDefaults other(folder, domain, log);
    const auto observation = other.observe({"a", "b"}, queue, recorder.observer());

    ASSERT_TRUE(writer.setValue("a", PropertyList(1)));
    ASSERT_TRUE(writer.setValue("b", PropertyList(2)));
    ASSERT_TRUE(writer.setValue("a", PropertyList(3)));

    // The watcher may meet the file after any of the three writes, so neither the number of
    // reports nor the value 1 can be relied on. What must come about is that both keys are
    // reported and the last value, 3, is visible.
    ASSERT_TRUE(recorder.waitFor([&](const Keys& keys) {
        return contains(keys, "a") && contains(keys, "b") && other.value("a") == PropertyList(3);
    }));
    EXPECT_EQ(other.value("b"), PropertyList(2));
}

TEST_F(FileUserDefaultsTest, OwnWritesAreReportedOnceOnTheWritingThread) {
    RecordingKeyObserver recorder;
    FileUserDefaults defaults(folder, domain, log);
    FileUserDefaults other(folder, domain, log);
    const auto observation = defaults.observe({"a", "later"}, queue, recorder.observer());

    ASSERT_TRUE(defaults.setValue("a", PropertyList(1)));
    // Checked without waiting: the report of an own write is made before setValue returns.
    EXPECT_EQ(recorder.keys(), (Keys{"a"}));
    EXPECT_EQ(recorder.threads(), std::vector{std::this_thread::get_id()});
    // The same value again is no change. It succeeds, and the list at the end still holds "a"
    // once.
    ASSERT_TRUE(defaults.setValue("a", PropertyList(1)));

    // The watcher handles file events in order: once the later outside write is reported, our own
    // writes have been seen by it too, and must not have been reported again.
    ASSERT_TRUE(other.setValue("later", PropertyList(true)));
    ASSERT_TRUE(recorder.waitForKey("later"));
    EXPECT_EQ(recorder.keys(), (Keys{"a", "later"}));
}

TEST_F(FileUserDefaultsTest, WritersAtTheSameTimeKeepEachOthersKeys) {
    FileUserDefaults first(folder, domain, log);
    FileUserDefaults second(folder, domain, log);
    // Both objects start from an empty folder, so each learns of the other's keys through the file
    // alone.
    expectBothWritersKept(first, second, folder);
}

TEST_F(FileUserDefaultsTest, ADamagedFileKeepsItsReadableEntries) {
    // 18446744073709551615 is 2^64 - 1, above the largest signed 64-bit integer,
    // 9223372036854775807. The document is well formed, so the entry is lost on its own and its
    // neighbours on both sides stay.
    writeInPlace(xmlDocument("<dict>"
                             "<key>KestrovaKeymap</key><string>superhuman</string>"
                             "<key>tooLarge</key><integer>18446744073709551615</integer>"
                             "<key>KestrovaEnabled</key><false/>"
                             "</dict>"));
    {
        FileUserDefaults defaults(folder, domain, log);
        EXPECT_EQ(defaults.value("KestrovaKeymap"), PropertyList("superhuman"));
        EXPECT_EQ(defaults.value("KestrovaEnabled"), PropertyList(false));
        EXPECT_EQ(defaults.value("tooLarge"), std::nullopt);
        // Saves the whole file again. The reader below shows that the entries that could be read
        // were carried over and not replaced by this one key.
        ASSERT_TRUE(defaults.setValue("KestrovaPrefixHUD", PropertyList(true)));
    }
    const FileUserDefaults reader(folder, domain, log);
    EXPECT_EQ(reader.value("KestrovaKeymap"), PropertyList("superhuman"));
    EXPECT_EQ(reader.value("KestrovaEnabled"), PropertyList(false));
    EXPECT_EQ(reader.value("KestrovaPrefixHUD"), PropertyList(true));
}

// Loading an unreadable file leaves it where it is; the first write moves it to the .bad name
// before a new file takes its place. The cases differ in what stands at the name, and moving it
// must work without reading it, following it or emptying it.
TEST_F(FileUserDefaultsTest, AFileThatCannotBeReadIsKeptAsideNotWrittenOver) {
    const std::string settings =
        xmlDocument("<dict><key>KestrovaKeymap</key><string>superhuman</string></dict>");
    const auto target = folder / "linked.plist";
    const struct {
        const char* name;
        std::function<void()> damage;
        // The type expected at the .bad name, looked up without following a link, so a link has to
        // be kept as a link.
        std::filesystem::file_type keptAs;
    } cases[] = {
        {"cut short", [&] { writeInPlace(settings.substr(0, settings.size() / 2)); },
         std::filesystem::file_type::regular},
        {"garbage", [&] { writeInPlace("\x01\x02garbage"); }, std::filesystem::file_type::regular},
        {"empty", [&] { writeInPlace(""); }, std::filesystem::file_type::regular},
        {"over the size a reader takes",
         [&] { writeInPlace(settings + std::string(PlistConversion::maxXmlSize, ' ')); },
         std::filesystem::file_type::regular},
        {"a folder in its place",
         [&] {
             // With a file inside it, the folder cannot be removed as an empty one could; the type
             // check below wants it moved as it stands.
             std::filesystem::create_directory(file());
             std::ofstream(file() / "inside") << settings;
         },
         std::filesystem::file_type::directory},
        // Opening a FIFO for reading would wait for a writer forever.
        {"a FIFO in its place", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); },
         std::filesystem::file_type::fifo},
        {"a link in its place",
         [&] {
             // The target holds settings that could be read, yet the value is expected to be
             // absent: the link itself counts as the damage.
             std::ofstream(target) << settings;
             std::filesystem::create_symlink(target, file());
         },
         std::filesystem::file_type::symlink},
    };
    const auto kept = folder / (domain + ".plist.bad");
    for (const auto& [name, damage, keptAs] : cases) {
        // Starts each case with nothing at the .bad name and no copy of earlier settings that
        // could be taken back.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        damage();
        // The check of the type comes first because reading the FIFO here would block the test.
        // The text is compared further down for regular files only.
        const std::string before = std::filesystem::is_regular_file(file()) ? fileText() : "";
        const std::size_t linesBefore = log->lines().size();
        {
            FileUserDefaults defaults(folder, domain, log);
            EXPECT_EQ(defaults.value("KestrovaKeymap"), std::nullopt) << name;
            // Still in place after loading, as nothing has been written yet. The status is taken
            // of the entry itself, so a link counts even without its target.
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file()))) << name;

            ASSERT_TRUE(defaults.setValue("KestrovaEnabled", PropertyList(false))) << name;
            EXPECT_EQ(defaults.value("KestrovaEnabled"), PropertyList(false)) << name;
        }
        EXPECT_EQ(std::filesystem::symlink_status(kept).type(), keptAs) << name;
        if (keptAs == std::filesystem::file_type::regular) {
            EXPECT_EQ(textOf(kept), before) << name;
        }
        if (keptAs == std::filesystem::file_type::symlink) {
            // Had the write gone through the link, the target would now hold the new settings.
            EXPECT_EQ(textOf(target), settings) << name;
        }
        EXPECT_EQ(FileUserDefaults(folder, domain, log).value("KestrovaEnabled"), PropertyList(false))
            << name;
        const auto lines = log->lines();
        // One line for the whole case: loading, the write and the second object built just above
        // add up to a single report, and it names where the file was kept.
        ASSERT_EQ(lines.size(), linesBefore + 1) << name;
        EXPECT_NE(lines.back().find(kept.string()), std::string::npos) << lines.back();
    }
}

TEST_F(FileUserDefaultsTest, TheLatestFewDamagedFilesAreKept) {
    const auto kept = [&](const std::string& suffix) { return folder / (domain + ".plist.bad" + suffix); };
    // The last round is 4, so the texts expected below hold for a limit of 3. Round 1 leaves
    // "damaged 1" at .bad; round 2 moves it to .bad.1, round 3 to .bad.2, and round 4 drops it,
    // leaving 4, 3 and 2. A change of the limit needs these checks changed too.
    for (int round = 1; round <= FileUserDefaults::keptDamagedFiles + 1; ++round) {
        writeInPlace("damaged " + std::to_string(round));
        FileUserDefaults defaults(folder, domain, log);
        ASSERT_TRUE(defaults.setValue("a", PropertyList(round))) << round;
    }
    EXPECT_EQ(textOf(kept("")), "damaged 4");
    EXPECT_EQ(textOf(kept(".1")), "damaged 3");
    EXPECT_EQ(textOf(kept(".2")), "damaged 2");
    EXPECT_FALSE(std::filesystem::exists(kept(".3")));
}

TEST_F(FileUserDefaultsTest, AnUnreadableFileStaysWhenNothingNeedsWriting) {
    writeInPlace("garbage");
    FileUserDefaults defaults(folder, domain, log);
    // Taking out a key that is not there succeeds without a save. A save would have moved the
    // garbage aside and logged it, which the next two checks rule out.
    EXPECT_TRUE(defaults.removeValue("a"));
    EXPECT_EQ(fileText(), "garbage");
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(FileUserDefaultsTest, AStringHoldingNulIsDroppedAndTheRestStaysReadableAndWritable) {
    using namespace std::string_literals;
    // The suffix at the end makes one std::string of all the pieces with their full length.
    // Without it the conversion would stop at the NUL, and the test would write a file that is
    // merely cut short.
    writeInPlace(xmlDocument("<dict>"
                             "<key>KestrovaKeymap</key><string>super\0human</string>"
                             "<key>KestrovaEnabled</key><false/>"
                             "</dict>"s));
    {
        FileUserDefaults defaults(folder, domain, log);
        EXPECT_EQ(defaults.value("KestrovaKeymap"), std::nullopt);
        EXPECT_EQ(defaults.value("KestrovaEnabled"), PropertyList(false));
        ASSERT_TRUE(defaults.setValue("KestrovaPrefixHUD", PropertyList(true)));
    }
    const FileUserDefaults reader(folder, domain, log);
    EXPECT_EQ(reader.value("KestrovaEnabled"), PropertyList(false));
    EXPECT_EQ(reader.value("KestrovaPrefixHUD"), PropertyList(true));
    // The save wrote a new document, so the NUL is gone from the disk too.
    EXPECT_EQ(fileText().find('\0'), std::string::npos);
}

TEST_F(FileUserDefaultsTest, AValueThatWouldMakeTheFileTooLargeToReadIsRefused) {
    // Six tenths of the limit: one such value fits with its markup, while two come to 1.2 times
    // the limit before any markup is counted.
    const std::string large(PlistConversion::maxXmlSize * 6 / 10, 'x');
    FileUserDefaults defaults(folder, domain, log);
    ASSERT_TRUE(defaults.setValue("first", PropertyList(large)));
    const std::string written = fileText();

    EXPECT_FALSE(defaults.setValue("second", PropertyList(large)));

    // The refusal has to come before the file is touched, since a file over the limit would be
    // unreadable at the next start and "first" would be lost with it.
    EXPECT_EQ(fileText(), written);
    EXPECT_EQ(defaults.value("second"), std::nullopt);
    const FileUserDefaults reader(folder, domain, log);
    EXPECT_EQ(reader.value("first"), PropertyList(large));
}

TEST_F(FileUserDefaultsTest, AWriteWhoseLockCannotBeTakenFailsInsteadOfGoingAheadUnlocked) {
    FileUserDefaults defaults(folder, domain, log);
    ASSERT_TRUE(defaults.setValue("a", PropertyList("old")));
    // Built by hand here, so these tests also pin the name of the lock: the file's name with a dot
    // in front and .lock at the end.
    const auto lock = folder / ("." + domain + ".plist.lock");
    std::filesystem::remove(lock);
    // A folder cannot be opened for writing, so the lock can be neither opened nor made anew. The
    // old lock file has to go first, because a folder cannot be created over it.
    std::filesystem::create_directory(lock);

    EXPECT_FALSE(defaults.setValue("a", PropertyList("new")));

    EXPECT_EQ(defaults.value("a"), PropertyList("old"));
    EXPECT_EQ(linesMentioning(lock.string()), 1u);
    // Reading still works with a lock that cannot be had, and shows that the old value is what the
    // disk holds.
    EXPECT_EQ(FileUserDefaults(folder, domain, log).value("a"), PropertyList("old"));
}

TEST_F(FileUserDefaultsTest, AWriteWhileAnotherProgramHoldsTheLockGivesUpAndReports) {
    FileUserDefaults defaults(folder, domain, log);
    ASSERT_TRUE(defaults.setValue("a", PropertyList("old")));
    const auto lock = folder / ("." + domain + ".plist.lock");
    // The lock is held by another program and not by a second object here, so it stays taken for
    // as long as the test wants.
    auto holder = OtherProgram::holdingLock(lock);
    ASSERT_NE(holder, nullptr);

    // Returns at all: the holder keeps the lock until it is killed below.
    EXPECT_FALSE(defaults.setValue("a", PropertyList("new")));

    EXPECT_EQ(linesMentioning("could not be saved: the lock " + lock.string()), 1u);
    EXPECT_EQ(defaults.value("a"), PropertyList("old"));
    holder.reset();
    // The same object saves again once the lock is free: the earlier failure leaves nothing behind
    // that blocks later writes.
    EXPECT_TRUE(defaults.setValue("a", PropertyList("new")));
    EXPECT_EQ(FileUserDefaults(folder, domain, log).value("a"), PropertyList("new"));
}

TEST_F(FileUserDefaultsTest, AStoreBuiltWhileAnotherProgramRewritesTheFileReadsOneWholeVersion) {
    const std::string versions[] = {
        xmlDocument("<dict><key>a</key><string>one</string></dict>"),
        xmlDocument("<dict><key>a</key><string>two</string></dict>"),
    };
    // The paths are made into strings before the other program starts, so that its loop has
    // nothing to do but system calls.
    const std::string temporary = (folder / "elsewhere.tmp").string();
    const std::string target = file().string();
    // Puts a whole file there before the writer starts, so that no round below can find the name
    // empty.
    replaceFile(versions[0]);
    // Replaces the file over and over, as fast as it can, until it is killed.
    OtherProgram writer([&] {
        for (int round = 0;; ++round) {
            // The rounds take turns between the two texts, so both answers are right below and the
            // reader cannot tell which to expect.
            const std::string& text = versions[round % 2];
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            [[maybe_unused]] const ssize_t ignored = ::write(fd, text.data(), text.size());
            ::close(fd);
            ::rename(temporary.c_str(), target.c_str());
        }
    });
    ASSERT_TRUE(writer.started());

    for (int round = 0; round < 50; ++round) {
        const FileUserDefaults defaults(folder, domain, log);
        const auto value = defaults.value("a");
        // A missing value fails as well. It is what a store would give that took a file changing
        // under it for a damaged or absent one.
        EXPECT_TRUE(value == PropertyList("one") || value == PropertyList("two")) << round;
    }
}

TEST_F(FileUserDefaultsTest,
       AStoreBuiltWhileAnotherWriterRewritesTheFileInPlaceUnderTheLockReadsOneWholeVersion) {
    const std::string versions[] = {
        xmlDocument("<dict><key>a</key><string>one</string></dict>"),
        xmlDocument("<dict><key>a</key><string>two</string></dict>"),
    };
    const std::string target = file().string();
    const std::string lockFile = (folder / ("." + domain + ".plist.lock")).string();
    // The file has to exist before the writer starts, because the writer opens it without asking
    // for it to be created.
    writeInPlace(versions[0]);
    // Rewrites the file in place, in two halves, each time under the lock, until it is killed. Its
    // pauses only leave a reader a half-written file to meet and the lock free between rewrites; no
    // check waits on them, and the reads must be whole whatever the timing.
    OtherProgram writer([&] {
        // Opened once and kept for all rounds. The lock goes with this opening of the file, so it
        // shuts out whoever opens the same name for themselves.
        const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        for (int round = 0;; ++round) {
            const std::string& text = versions[round % 2];
            // The first half ends before the closing tags, so a reader that looks between the two
            // writes without the lock finds a document it cannot parse.
            const std::size_t half = text.size() / 2;
            ::flock(lock, LOCK_EX);
            // Opening empties the file at once, so this has to come after the lock is taken;
            // otherwise an empty file would be visible outside the lock.
            const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            [[maybe_unused]] ssize_t ignored = ::write(fd, text.data(), half);
            ::usleep(1000);
            ignored = ::write(fd, text.data() + half, text.size() - half);
            ::close(fd);
            ::flock(lock, LOCK_UN);
            ::usleep(4000);
        }
    });
    ASSERT_TRUE(writer.started());

    for (int round = 0; round < 20; ++round) {
        const FileUserDefaults defaults(folder, domain, log);
        const auto value = defaults.value("a");
        EXPECT_TRUE(value == PropertyList("one") || value == PropertyList("two")) << round;
    }
}

TEST_F(FileUserDefaultsTest, AStartThatFindsNoFileTakesTheSettingsLastWritten) {
    // The unnamed object is gone at the end of this statement. If it were still alive when the
    // file is removed, its watcher could write the file back and the start below would have
    // nothing to recover.
    ASSERT_TRUE(FileUserDefaults(folder, domain, log).setValue("a", PropertyList("kept")));
    // Removed, and the program stopped before it could write the file back.
    std::filesystem::remove(file());

    const FileUserDefaults defaults(folder, domain, log);

    EXPECT_EQ(defaults.value("a"), PropertyList("kept"));
    // No write was asked for, so the file on disk is the constructor's work. The extra parentheses
    // keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(PlistConversion::dictionaryFromXml(fileText()),
              (PropertyList::Dictionary{{"a", PropertyList("kept")}}));
    EXPECT_EQ(linesMentioning("the settings last written"), 1u);
}

// The settings last written are taken back if the file that went bad or missing is the one they
// were written to. If another writer has put its own file there since, they are out of date, and
// bringing them back would undo what that writer did.
TEST_F(FileUserDefaultsTest, TheKeptCopyOutlivesDamageInPlaceAndIsTakenBackOnlyForItsOwnFile) {
    const PropertyList::Dictionary kept{{"a", PropertyList("kept")}};
    // Looks at the entry itself without following a link. A path that does not exist leaves the
    // result all zero.
    const auto status = [](const std::filesystem::path& path) {
        struct stat found {};
        ::lstat(path.c_str(), &found);
        return found;
    };
    // Waits until the file system's clock has moved well past the last change of `path`, as it
    // has between two changes a person or a program makes one after the other.
    const auto clockMovedOn = [&](const std::filesystem::path& path) {
        const auto stamp = [](const struct timespec& time) {
            return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
        };
        const auto changed = stamp(status(path).st_ctim);
        return eventually([&] {
            // The probe's time of change is set by the same file system, so both times come from
            // one clock and can be compared. It is written anew at each try and removed again,
            // which leaves the folder as it was.
            std::ofstream(folder / "probe") << "x";
            const auto now = stamp(status(folder / "probe").st_ctim);
            std::filesystem::remove(folder / "probe");
            // File times move in steps, so two changes made in quick succession can carry the same
            // time. A gap of 50 ms makes sure that the removal has a later one than the
            // replacement.
            return now - changed > std::chrono::milliseconds(50);
        });
    };
    const struct {
        const char* name;
        std::function<void()> change;
        /// Whether the settings kept are taken back.
        bool takenBack;
    } cases[] = {
        {"cut to nothing in place", [&] { ::truncate(file().c_str(), 0); }, true},
        {"its first bytes overwritten in place",
         [&] { std::fstream(file(), std::ios::in | std::ios::out | std::ios::binary) << "garbage!"; }, true},
        {"removed", [&] { std::filesystem::remove(file()); }, true},
        {"replaced by another writer, then removed",
         [&] {
             // "newer" is what the domain held last, so neither it, as it is gone, nor the older
             // "kept" may appear after the start.
             replaceFile(xmlDocument("<dict><key>a</key><string>newer</string></dict>"));
             ASSERT_TRUE(clockMovedOn(file()));
             std::filesystem::remove(file());
         },
         false},
        {"replaced by another writer with a file that cannot be read", [&] { replaceFile("garbage"); },
         false},
    };
    for (const auto& testCase : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        ASSERT_TRUE(FileUserDefaults(folder, domain, log).setValue("a", PropertyList("kept")));
        // The cases share one log, so a case is judged by the lines it adds: one if the settings
        // are taken back, none otherwise.
        const std::size_t toldBefore = linesMentioning("the settings last written");
        // While the program is stopped, or killed before it could write the file back.
        testCase.change();

        const FileUserDefaults defaults(folder, domain, log);

        EXPECT_EQ(defaults.value("a"),
                  testCase.takenBack ? std::optional(PropertyList("kept")) : std::nullopt)
            << testCase.name;
        EXPECT_EQ(linesMentioning("the settings last written"), toldBefore + (testCase.takenBack ? 1 : 0))
            << testCase.name;
        if (testCase.takenBack) {
            // Taken back means on the disk as well as in memory.
            EXPECT_EQ(PlistConversion::dictionaryFromXml(fileText()), kept) << testCase.name;
        }
    }
}

TEST_F(FileUserDefaultsTest, AnEarlierVersionsCopyLinkedToTheFileIsTakenBackForAFileRemovedOnly) {
    const std::filesystem::path last = file().string() + ".last";
    for (const bool removed : {true, false}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        // As an earlier version left them: the file, its lock, and the copy a link to the file.
        writeInPlace(xmlDocument("<dict><key>a</key><string>kept</string></dict>"));
        std::ofstream(folder / ("." + domain + ".plist.lock")) << "";
        // A hard link is a second name for the same file and not a copy. Removing the file leaves
        // the text readable under this name, whereas truncating it empties both names, so there is
        // nothing left to take back in that case.
        std::filesystem::create_hard_link(file(), last);
        if (removed) {
            std::filesystem::remove(file());
        } else {
            ::truncate(file().c_str(), 0);
        }

        const FileUserDefaults defaults(folder, domain, log);

        EXPECT_EQ(defaults.value("a"), removed ? std::optional(PropertyList("kept")) : std::nullopt)
            << removed;
    }
}

TEST_F(FileUserDefaultsTest, TemporaryFilesACrashLeftAreRemovedAtStart) {
    // A temporary file is known by its name: a dot, the file's name, another dot and six
    // characters.
    const auto leftover = folder / ("." + domain + ".plist.a1B2c3");
    // Near misses that must stay: another domain's temporary file, one whose ending has seven
    // characters instead of six, and a file with an ordinary name.
    const std::vector<std::filesystem::path> others{
        folder / ".other.plist.a1B2c3",
        folder / ("." + domain + ".plist.a1B2c3d"),
        folder / "notes.txt",
    };
    for (const auto& path : others) {
        std::ofstream(path) << "keep";
    }
    std::ofstream(leftover) << "half a file";

    // Building the object does the clearing; no read or write is needed.
    FileUserDefaults defaults(folder, domain, log);

    EXPECT_FALSE(std::filesystem::exists(leftover));
    for (const auto& path : others) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(FileUserDefaultsTest, AWriteOnAFullFileSystemFailsAndLeavesTheOldFileWhole) {
    // Declared before the defaults object, so it is destroyed after it and the folder stays
    // mounted for as long as that object uses it.
    SmallFileSystem small;
    if (!small.mount(folder, 64 * 1024)) {
        GTEST_SKIP() << "no right to mount a small file system here";
    }
    FileUserDefaults defaults(folder, domain, log);
    ASSERT_TRUE(defaults.setValue("a", PropertyList("old")));
    const std::string old = fileText();
    small.fill();

    // 8192 bytes for a file system that is already full, so the new text cannot be written out and
    // the old file must not have been touched.
    EXPECT_FALSE(defaults.setValue("a", PropertyList(std::string(8192, 'n'))));

    EXPECT_EQ(fileText(), old);
    EXPECT_EQ(defaults.value("a"), PropertyList("old"));
    EXPECT_EQ(linesMentioning("could not be saved"), 1u);
    // No temporary file is left behind to fill the disk further: the file, the copy of the one last
    // written beside it, the link to the file it was made beside and the lock.
    small.empty();
    // The distance to a default-made iterator, which stands for the end, is the number of entries
    // in the folder.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 4);
    EXPECT_TRUE(defaults.setValue("a", PropertyList("new")));
}

TEST_F(FileUserDefaultsTest, OutsideRewritesAndReplacementsAreReported) {
    const struct {
        const char* name;
        std::function<void()> write;
        std::optional<PropertyList> expected;
    } cases[] = {
        {"replaced by rename",
         [this] { replaceFile(xmlDocument("<dict><key>a</key><integer>7</integer></dict>")); },
         PropertyList(7)},
        {"rewritten in place",
         [this] { writeInPlace(xmlDocument("<dict><key>a</key><integer>8</integer></dict>")); },
         PropertyList(8)},
        {"removed and written anew",
         [this] {
             std::filesystem::remove(file());
             // The rename replaces whatever is at the name by then, including a file the watching
             // object may have written back after the removal. The new file has no "a", so "a" is
             // reported and reads as absent.
             replaceFile(xmlDocument("<dict><key>b</key><integer>9</integer></dict>"));
         },
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        RecordingKeyObserver recorder;
        FileUserDefaults defaults(folder, domain, log);
        ASSERT_TRUE(defaults.setValue("a", PropertyList("before"))) << testCase.name;
        const auto observation = defaults.observe({"a"}, queue, recorder.observer());

        testCase.write();

        // A writer in place can be caught half-way; what counts is the state it leaves.
        EXPECT_TRUE(recorder.waitFor([&](const Keys& keys) {
            // Both have to hold at once: a report that came while the file was half-written does
            // not end the wait until the final value is there too.
            return contains(keys, "a") && defaults.value("a") == testCase.expected;
        })) << testCase.name;
    }
}

// While the object is alive, its memory takes the place of the damaged file: values stay,
// observers hear nothing, and the log tells it once. The file is put right at the next write, or
// when the object is destroyed if no write comes.
TEST_F(FileUserDefaultsTest, AFileDamagedWhileInUseChangesNoValueIsToldOnceAndIsWrittenBack) {
    const struct {
        const char* name;
        std::function<void()> damage;
        /// What is kept aside as damaged.
        std::string kept;
    } cases[] = {
        {"garbage", [this] { replaceFile("\x01\x02garbage"); }, "\x01\x02garbage"},
        {"empty", [this] { replaceFile(""); }, ""},
        {"an array at its root", [this] { replaceFile(xmlDocument("<array><string>a</string></array>")); },
         xmlDocument("<array><string>a</string></array>")},
    };
    const std::string told = "the settings read last are kept";
    for (const auto& testCase : cases) {
        for (const bool atTheEnd : {false, true}) {
            const std::string name =
                std::string(testCase.name) + (atTheEnd ? ", at the end" : ", at a write");
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            const std::size_t toldBefore = linesMentioning(told);
            RecordingKeyObserver recorder;
            // On the heap so that the case without a further write can destroy it in the middle of
            // the test and look at the file it leaves.
            auto defaults = std::make_unique<FileUserDefaults>(folder, domain, log);
            ASSERT_TRUE(defaults->setValue("a", PropertyList("before"))) << name;
            const auto observation = defaults->observe({"a"}, queue, recorder.observer());

            testCase.damage();
            // The line shows that the watcher has met the damage, so the value checked next is one
            // that was kept and not one that was never questioned.
            ASSERT_TRUE(eventually([&] { return linesMentioning(told) > toldBefore; })) << name;
            EXPECT_EQ(defaults->value("a"), PropertyList("before")) << name;
            // The same damage again, as a new file. The count further down allows one line for
            // both times.
            testCase.damage();
            defaults->synchronize();
            EXPECT_EQ(defaults->value("a"), PropertyList("before")) << name;

            if (atTheEnd) {
                defaults.reset();
            } else {
                ASSERT_TRUE(defaults->setValue("b", PropertyList(1))) << name;
            }
            const FileUserDefaults reader(folder, domain, log);
            EXPECT_EQ(reader.value("a"), PropertyList("before")) << name;
            // "b" is there only if this case wrote it, while "a" must come back in both, as it was
            // in memory when the file was put right.
            EXPECT_EQ(reader.value("b"), atTheEnd ? std::nullopt : std::optional(PropertyList(1))) << name;
            EXPECT_EQ(textOf(folder / (domain + ".plist.bad")), testCase.kept) << name;
            EXPECT_EQ(linesMentioning(told), toldBefore + 1) << name;
            EXPECT_TRUE(recorder.keys().empty()) << name;
        }
    }
}

TEST_F(FileUserDefaultsTest, AFileRemovedWhileInUseIsWrittenBackAtOnceAndChangesNoValue) {
    // A folder inside the test's own, so that it can be removed whole without taking the test's
    // folder with it.
    const auto inner = folder / "Kestrova";
    const auto innerFile = inner / (domain + ".plist");
    const struct {
        const char* name;
        std::function<void()> remove;
    } cases[] = {
        {"the file", [&] { std::filesystem::remove(innerFile); }},
        // What is written back while it is being removed can stop the removal half-way.
        {"its folder",
         [&] {
             // With an error code the call reports a failure there instead of throwing, so a
             // removal that stops half-way does not end the test.
             std::error_code halfWay;
             std::filesystem::remove_all(inner, halfWay);
         }},
    };
    const std::string told = "was gone; the settings read last are written to it again";
    for (const auto& [name, remove] : cases) {
        RecordingKeyObserver recorder;
        FileUserDefaults defaults(inner, domain, log);
        ASSERT_TRUE(defaults.setValues({{"a", PropertyList("before")}, {"b", PropertyList(2)}}, {})) << name;
        const auto observation = defaults.observe({"a", "b"}, queue, recorder.observer());
        // The second time shows that the file written back is watched as the first one was.
        for (int time = 1; time <= 2; ++time) {
            const std::size_t toldBefore = linesMentioning(told);
            remove();
            // On disk again with no save asked for, so that a kill now leaves every setting in place.
            ASSERT_TRUE(eventually([&] {
                // The file may be missing or incomplete while this polls. Such a state does not
                // equal the two settings, so the wait goes on until the whole file is back.
                return PlistConversion::dictionaryFromXml(textOf(innerFile)) ==
                       PropertyList::Dictionary{{"a", PropertyList("before")}, {"b", PropertyList(2)}};
            })) << name
                << ", time " << time;
            // Waited for separately, as the file can be visible before the line about it is in the
            // log.
            ASSERT_TRUE(eventually([&] { return linesMentioning(told) > toldBefore; })) << name;
            defaults.synchronize();
            EXPECT_EQ(defaults.value("a"), PropertyList("before")) << name;
        }
        // For the removed folder this checks the one made anew: it must have the same owner-only
        // rights as the first.
        EXPECT_EQ(std::filesystem::status(inner).permissions(), std::filesystem::perms::owner_all) << name;
        EXPECT_TRUE(recorder.keys().empty()) << name;
    }
}

// Keeping the damaged file aside and putting the new one in its place belong together: if the new
// file cannot be written, the damaged one must not have been moved either.
TEST_F(FileUserDefaultsTest, AFailedWriteOverADamagedFileLeavesTheDamagedFileInPlace) {
    SmallFileSystem small;
    if (!small.mount(folder, 64 * 1024)) {
        GTEST_SKIP() << "no right to mount a small file system here";
    }
    FileUserDefaults defaults(folder, domain, log);
    ASSERT_TRUE(defaults.setValue("a", PropertyList("old")));
    replaceFile("garbage");
    // Lets the object meet the garbage while there is still room, so that the failure below is
    // about the write alone.
    defaults.synchronize();
    small.fill();

    EXPECT_FALSE(defaults.setValue("b", PropertyList(std::string(8192, 'n'))));

    // The domain is never without a file, and what it held is not yet kept aside.
    EXPECT_EQ(fileText(), "garbage");
    EXPECT_FALSE(std::filesystem::exists(folder / (domain + ".plist.bad")));
    small.empty();
    ASSERT_TRUE(defaults.setValue("b", PropertyList("new")));
    EXPECT_EQ(textOf(folder / (domain + ".plist.bad")), "garbage");
    const FileUserDefaults reader(folder, domain, log);
    // The garbage held no "a"; the value comes from the object's memory and went to disk with the
    // write of "b".
    EXPECT_EQ(reader.value("a"), PropertyList("old"));
    EXPECT_EQ(reader.value("b"), PropertyList("new"));
}

TEST_F(FileUserDefaultsTest, AValueTheFileCannotHoldIsRefusedAndTheOldOneStays) {
    RecordingKeyObserver recorder;
    FileUserDefaults defaults(folder, domain, log);
    ASSERT_TRUE(defaults.setValue("a", PropertyList("old")));
    const auto observation = defaults.observe({"a"}, queue, recorder.observer());

    // The length of 4 is needed to bring the NUL into the string. A reader drops such a string, so
    // accepting it would lose the setting at the next start.
    EXPECT_FALSE(defaults.setValue("a", PropertyList(std::string("new\0", 4))));

    EXPECT_EQ(defaults.value("a"), PropertyList("old"));
    EXPECT_EQ(FileUserDefaults(folder, domain, log).value("a"), PropertyList("old"));
    // A refused write is no change, so observers are not told, and memory and disk both still hold
    // "old".
    EXPECT_TRUE(recorder.keys().empty());
}

TEST_F(FileUserDefaultsTest, AMissingFolderIsCreatedForTheOwnerOnly) {
    // Two levels are missing, and both are checked below: the parent must not end up with wider
    // rights than the folder that holds the file.
    const auto nested = folder / "config" / "Kestrova";
    {
        FileUserDefaults defaults(nested, domain, log);
        ASSERT_TRUE(defaults.setValue("a", PropertyList(true)));
    }
    EXPECT_EQ(FileUserDefaults(nested, domain, log).value("a"), PropertyList(true));
    for (const auto& made : {nested, nested.parent_path()}) {
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all) << made;
    }
}

TEST_F(FileUserDefaultsTest, ADomainMustBeAPlainFileName) {
    const auto inside = folder / "inside";
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "a/b", "../escape", std::string("a\0b", 3)}) {
        // The object can be built with a name that cannot be used; reads then find nothing and
        // writes fail, and nothing is thrown.
        FileUserDefaults defaults(inside, name, log);
        EXPECT_FALSE(defaults.setValue("a", PropertyList(true))) << name;
        EXPECT_EQ(defaults.value("a"), std::nullopt) << name;
    }
    // Where "../escape" would have ended up if it had been joined to the folder: one level above
    // it.
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.plist"));
    // Covers two names: "a/b" would need a folder "a" here, and "a\0b" would become "a" if the
    // path were cut at its NUL.
    EXPECT_FALSE(std::filesystem::exists(inside / "a"));
}

TEST_F(FileUserDefaultsTest, TheFolderRemovedOrMovedAndMadeAgainIsStillLockedAndWatched) {
    const auto inner = folder / "Kestrova";
    const struct {
        const char* name;
        std::function<void()> takeAway;
    } cases[] = {
        {"removed",
         [&] {
             // What is written back while it is being removed can stop the removal half-way.
             std::error_code halfWay;
             std::filesystem::remove_all(inner, halfWay);
         }},
        {"moved away", [&] { std::filesystem::rename(inner, folder / "Kestrova-old"); }},
    };
    const std::string told = "was gone; the settings read last are written to it again";
    for (const auto& [name, takeAway] : cases) {
        // The last case's defaults wrote back what they held as they went.
        std::filesystem::remove_all(inner);
        std::filesystem::remove_all(folder / "Kestrova-old");
        const std::size_t toldBefore = linesMentioning(told);
        RecordingKeyObserver recorder;
        FileUserDefaults ours(inner, domain, log);
        ASSERT_TRUE(ours.setValue("before", PropertyList(true))) << name;
        const auto observation = ours.observe({"before", "theirs"}, queue, recorder.observer());

        takeAway();
        // The new folder and file have to be there before the other object is built, or its first
        // write would race with the writing back.
        ASSERT_TRUE(eventually([&] { return linesMentioning(told) > toldBefore; })) << name;
        EXPECT_EQ(ours.value("before"), PropertyList(true)) << name;
        // Built after the folder was made again, so it knows only the new one. The two objects can
        // work together only if ours has moved to it as well.
        FileUserDefaults theirs(inner, domain, log);
        ASSERT_TRUE(theirs.setValue("theirs", PropertyList(1))) << name;
        // Their write is an outside write as any other.
        EXPECT_TRUE(recorder.waitFor([&](const Keys&) {
            return ours.value("theirs") == PropertyList(1) && ours.value("before") == PropertyList(true);
        })) << name;

        // Both lock the same file again: neither undoes the other's keys.
        expectBothWritersKept(ours, theirs, inner);
    }
}

TEST_F(FileUserDefaultsTest, AnObserverThatThrowsOnTheWatcherThreadDoesNotEndTheProcess) {
    RecordingKeyObserver recorder;
    FileUserDefaults ours(folder, domain, log);
    FileUserDefaults theirs(folder, domain, log);
    // Records the key before it throws, so the wait below sees "a" although the observer failed on
    // it.
    const auto observation = ours.observe({"a", "b"}, queue, [&](const std::string& key) {
        recorder.observer()(key);
        if (key == "a") {
            throw std::runtime_error("observer broke");
        }
    });

    ASSERT_TRUE(theirs.setValue("a", PropertyList(1)));
    ASSERT_TRUE(recorder.waitForKey("a"));
    ASSERT_TRUE(theirs.setValue("b", PropertyList(1)));
    // The report of "b" comes after the failure of "a" was logged.
    ASSERT_TRUE(recorder.waitForKey("b"));
    // The text of the exception reaches the log, once, for the one call that threw.
    EXPECT_EQ(linesMentioning("observer broke"), 1u);
}

TEST(FileUserDefaultsFolder, ComesFromTheConfigurationHomeElseTheHomeFolder) {
    // An absolute configuration home wins over the home folder. A relative one, an empty one and
    // an unset one are treated alike and fall back to .config in the home folder; with neither
    // there is no folder at all.
    const struct {
        const char* configHome;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/Kestrova"},
        {"relative/config", "/home/u", "/home/u/.config/Kestrova"},
        {"", "/home/u", "/home/u/.config/Kestrova"},
        {nullptr, "/home/u", "/home/u/.config/Kestrova"},
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& [configHome, home, expected] : cases) {
        // Made anew for each case, so that one case's variables do not reach the next.
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", configHome);
        environment.set("HOME", home);
        EXPECT_EQ(FileUserDefaults::standardFolder(), expected) << (configHome ? configHome : "(unset)");
    }
}

TEST(FileUserDefaultsFolder, WithoutAFolderNothingIsReadAndWritesFail) {
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", nullptr);
    environment.set("HOME", nullptr);
    // This constructor takes no folder, so it depends on the two variables cleared above. There is
    // no log either, so the failing writes must manage without one.
    FileUserDefaults defaults(domain, nullptr);
    EXPECT_FALSE(defaults.setValue("a", PropertyList(true)));
    // Fails even though the key is not there. With a folder, removing an absent key succeeds, as
    // the test with the unreadable file shows.
    EXPECT_FALSE(defaults.removeValue("a"));
    EXPECT_EQ(defaults.value("a"), std::nullopt);
}

} // namespace
} // namespace kestrova::platform
