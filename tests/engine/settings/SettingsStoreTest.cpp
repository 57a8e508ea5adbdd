/*
 * Checks how the settings record follows the stored defaults in both directions. A write from
 * outside is reported on the writer's thread, queued, and taken into the record when the main
 * queue runs; an update writes its changed keys at once, then tells the listener. The first
 * fixture uses defaults in memory and a queue run by hand, so each moment between write and reload
 * can be examined. The second uses property list files, where a second FileUserDefaults on the
 * same folder plays another process and damaged files, a full disk and competing writers come in.
 */
#include "engine/settings/SettingsStore.hpp"

#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/FakeInlineQueue.hpp"
#include "support/platform/RecordingKeyObserver.hpp"
#include "support/platform/SmallFileSystem.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using platform::CapturingSystemLog;
using platform::FakeInlineQueue;
using platform::FileUserDefaults;
using platform::InMemoryUserDefaults;
using platform::ManualMainQueue;
using Array = PropertyList::Array;

/// Every record the listener heard, and whether it heard it on the main thread.
class Listener {
public:
    explicit Listener(std::shared_ptr<ManualMainQueue> queue) : queue_(std::move(queue)) {}

    // The callback holds a bare `this`, so the listener must outlive the store that keeps it; both
    // fixtures declare it before the store, which is therefore destroyed first.
    SettingsStore::Listener callback() {
        return [this](const KestrovaSettings& settings) {
            records.push_back(settings);
            // Once false it stays false, so one call off the main thread is enough to fail. It is
            // also true when nothing was heard, which is why tests check `records` first.
            onMainThread = onMainThread && queue_->isMainThread();
        };
    }

    std::vector<KestrovaSettings> records;
    bool onMainThread = true;

private:
    std::shared_ptr<ManualMainQueue> queue_;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    // Called by each test rather than by SetUp, so that values can be put into the defaults before
    // the store first reads them.
    void start() {
        store = SettingsStore::make(defaults, queue);
        store->setOnChange(listener.callback());
    }

    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    Listener listener{queue};
    std::shared_ptr<SettingsStore> store;
};

TEST_F(SettingsStoreTest, ReadsTheDefaultsWithoutTellingTheListener) {
    defaults->setValue("KestrovaKeymap", "superhuman");
    defaults->setValue("KestrovaEnabled", "yes");
    start();
    // Only the keymap departs from a default record: the string "yes" stored for KestrovaEnabled
    // leaves no trace in it.
    KestrovaSettings expected;
    expected.keymap = BaseKeymap::superhuman;
    EXPECT_EQ(store->current(), expected);
    EXPECT_TRUE(listener.records.empty());
    // Values set before the store existed cause no report, so no reload is waiting.
    EXPECT_EQ(queue->pendingCount(), 0u);
}

TEST_F(SettingsStoreTest, AnotherProcessWriteIsReportedOnTheMainThread) {
    start();
    defaults->writeFromAnotherProcess("KestrovaKeymap", PropertyList("superhuman"));
    // The report came on the writer's thread: nothing may change before the main thread runs.
    EXPECT_TRUE(listener.records.empty());
    EXPECT_EQ(store->current().keymap, BaseKeymap::gmail);

    queue->runPending();
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_TRUE(listener.onMainThread);
    EXPECT_EQ(listener.records.back().keymap, BaseKeymap::superhuman);
    EXPECT_EQ(store->current(), listener.records.back());
}

// Both settings start away from their defaults, because the listener hears only of changes:
// falling back to gmail, then to false, each adds one record.
TEST_F(SettingsStoreTest, AnUnusableOrRemovedValueFallsBackToTheDefault) {
    defaults->setValue("KestrovaKeymap", "superhuman");
    defaults->setValue("KestrovaReplyLaterArchives", true);
    start();

    defaults->writeFromAnotherProcess("KestrovaKeymap", PropertyList(7));
    queue->runPending();
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(store->current().keymap, BaseKeymap::gmail);

    defaults->writeFromAnotherProcess("KestrovaReplyLaterArchives", std::nullopt);
    queue->runPending();
    ASSERT_EQ(listener.records.size(), 2u);
    EXPECT_FALSE(store->current().replyLaterArchives);
}

TEST_F(SettingsStoreTest, TwoQuickOutsideWritesAreBothKept) {
    start();
    defaults->writeFromAnotherProcess("KestrovaKeymap", PropertyList("none"));
    defaults->writeFromAnotherProcess("KestrovaSendKey", PropertyList("sendAndArchive"));
    queue->runPending();
    // Both values are stored before the queue runs, so the first reload takes them together and
    // whatever follows finds nothing new.
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(store->current().keymap, BaseKeymap::none);
    EXPECT_EQ(store->current().sendKey, SendKey::sendAndArchive);
}

TEST_F(SettingsStoreTest, UpdateWritesOnlyTheKeysItChangesAndTellsOnlyOfAChange) {
    start();
    // An update that changes nothing counts as a success, though it neither writes nor tells the
    // listener.
    EXPECT_TRUE(store->update([](KestrovaSettings&) {}));
    EXPECT_EQ(defaults->writtenKeys(), std::vector<std::string>{});
    EXPECT_TRUE(listener.records.empty());

    EXPECT_TRUE(store->update([](KestrovaSettings& settings) { settings.inboxZeroMode = true; }));
    EXPECT_EQ(defaults->writtenKeys(), std::vector<std::string>{"KestrovaInboxZeroMode"});
    // The queue has not been run: the listener hears of an update during the call itself, not
    // through a queued reload.
    EXPECT_EQ(listener.records.size(), 1u);
}

TEST_F(SettingsStoreTest, UpdateDeliversOneCompleteRecord) {
    start();
    KeyOverrides overrides;
    // An empty entry for a command is kept as an override of its own, as the comparison with the
    // delivered record shows.
    overrides.bindings[Command::archive] = {};
    store->update([&](KestrovaSettings& settings) {
        settings.keymap = BaseKeymap::superhuman;
        settings.setKeyOverrides(overrides, BaseKeymap::superhuman);
        settings.inboxZeroMode = true;
    });
    // Three settings changed in one update arrive as one record, so the listener sees no halfway
    // state such as the new keymap without its overrides.
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(listener.records.back().keymap, BaseKeymap::superhuman);
    EXPECT_EQ(listener.records.back().keyOverrides.at(BaseKeymap::superhuman), overrides);
    EXPECT_TRUE(listener.records.back().inboxZeroMode);
    EXPECT_EQ(store->current(), listener.records.back());
    EXPECT_EQ(defaults->value("KestrovaKeymap"), PropertyList("superhuman"));
    // One write, and the reports of it come after `update`, finding nothing new.
    EXPECT_EQ(defaults->writeCount(), 1u);
    queue->runPending();
    EXPECT_EQ(listener.records.size(), 1u);
}

// An update is all or nothing: inboxZeroMode could be stored by itself, but it is given up
// together with the mailbox that is refused.
TEST_F(SettingsStoreTest, AnUpdateThatCannotBeSavedChangesNothingAndSaysSo) {
    defaults->setValue("KestrovaKeymap", "superhuman");
    start();
    const KestrovaSettings before = store->current();
    // The defaults refuse a string holding NUL, as a file would.
    const bool saved = store->update([&](KestrovaSettings& settings) {
        settings.inboxZeroMode = true;
        // The length is given because a plain C string would end at the NUL: 4 characters, the NUL
        // and 3 more make 8.
        settings.archiveMailbox = std::vector<std::string>{std::string("Arch\0ive", 8)};
    });

    EXPECT_FALSE(saved);
    EXPECT_EQ(store->current(), before);
    EXPECT_TRUE(listener.records.empty());
    EXPECT_EQ(defaults->value("KestrovaInboxZeroMode"), std::nullopt);
    EXPECT_EQ(queue->pendingCount(), 0u);
}

// The record takes the value as it reads back, not as the update set it. The blank second
// component makes the path unusable, so the result is nullopt, and since that differs from "Old"
// the listener is told.
TEST_F(SettingsStoreTest, UpdateHoldsWhatReadsBack) {
    defaults->setValue("KestrovaArchiveMailbox", Array{"Old"});
    start();
    store->update([](KestrovaSettings& settings) {
        settings.archiveMailbox = std::vector<std::string>{"Archive", " "};
    });
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(store->current().archiveMailbox, std::nullopt);
}

// The update starts from what the defaults hold now, not from the older record, so the outside
// keymap is neither overwritten nor missed. Both changes come in one record, and the reload still
// queued then finds nothing to tell.
TEST_F(SettingsStoreTest, UpdateKeepsAnOutsideWriteWhoseReloadIsStillQueued) {
    start();
    defaults->writeFromAnotherProcess("KestrovaKeymap", PropertyList("superhuman"));
    store->update([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });

    EXPECT_EQ(defaults->value("KestrovaKeymap"), PropertyList("superhuman"));
    EXPECT_EQ(store->current().keymap, BaseKeymap::superhuman);
    EXPECT_TRUE(store->current().inboxZeroMode);
    queue->runPending();
    EXPECT_EQ(listener.records.size(), 1u);
}

TEST_F(SettingsStoreTest, AReportAfterTheStoreIsGoneDoesNothing) {
    start();
    defaults->writeFromAnotherProcess("KestrovaKeymap", PropertyList("superhuman"));
    store.reset();
    // The reload queued before the reset still runs, hence 1, but it must cope with the store
    // being gone.
    EXPECT_EQ(queue->runPending(), 1u);
    EXPECT_TRUE(listener.records.empty());

    // Its observation ended with it.
    defaults->writeFromAnotherProcess("KestrovaKeymap", PropertyList("none"));
    EXPECT_EQ(queue->pendingCount(), 0u);
}

// Two defaults objects on one folder play this process and another one.
class SettingsStoreFileTest : public ::testing::Test {
protected:
    // Can be called again once `store` and `ours` are reset, as the test of damaged files does for
    // each case.
    void start() {
        ours = std::make_shared<FileUserDefaults>(folder, domain, log);
        store = SettingsStore::make(ours, queue);
        store->setOnChange(listener.callback());
    }

    /// Runs the main queue until `done` holds; false when it does not within a generous time.
    bool runUntil(const std::function<bool()>& done) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Waits in slices of 50 ms, so the condition and the deadline are looked at again even
            // when no work arrives.
            if (queue->waitForWork(std::chrono::milliseconds(50))) {
                queue->runPending();
            }
        }
        return true;
    }

    // Writes beside the target and renames, so a reader finds either the old file or the complete
    // new one. The stream is a temporary, closed at the end of its statement, so the text is
    // written out before the rename.
    void replaceFile(const std::string& body) const {
        const auto temporary = folder / "elsewhere.tmp";
        std::ofstream(temporary, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << body << "</plist>";
        std::filesystem::rename(temporary, folder / (domain + ".plist"));
    }

    const std::string domain = "org.example.kestrova";
    TemporaryFolder scratch;
    // Initialised from `scratch`, so it must be declared after it.
    const std::filesystem::path folder = scratch.path();
    std::shared_ptr<CapturingSystemLog> log = std::make_shared<CapturingSystemLog>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    Listener listener{queue};
    std::shared_ptr<FileUserDefaults> ours;
    std::shared_ptr<SettingsStore> store;
};

TEST_F(SettingsStoreFileTest, AnotherProcessWritesAreSeenOnTheMainThreadAndNoneIsLost) {
    start();
    FileUserDefaults theirs(folder, domain, log);
    theirs.setValue("KestrovaKeymap", PropertyList("superhuman"));
    theirs.setValue("KestrovaReplyKey", PropertyList("replyAll"));

    // The writes may arrive in one reload or in two, so the test waits for the final state and
    // does not count records.
    EXPECT_TRUE(runUntil([&] {
        return store->current().keymap == BaseKeymap::superhuman &&
               store->current().replyKey == ReplyKey::replyAll;
    }));
    ASSERT_FALSE(listener.records.empty());
    EXPECT_TRUE(listener.onMainThread);
    EXPECT_EQ(listener.records.back(), store->current());
}

TEST_F(SettingsStoreFileTest, OurUpdateReachesTheOtherProcessAndKeepsItsWrite) {
    start();
    FileUserDefaults theirs(folder, domain, log);
    theirs.setValue("KestrovaSendKey", PropertyList("sendAndArchive"));
    // Our defaults have taken the write in; the store's reload waits on the main queue.
    ASSERT_TRUE(queue->waitForWork(std::chrono::seconds(20)));
    store->update([](KestrovaSettings& settings) { settings.replyLaterFlag = FlagColor::red; });

    EXPECT_EQ(store->current().sendKey, SendKey::sendAndArchive);
    // A new FileUserDefaults reads the file itself, so this shows what was saved and not what
    // `ours` remembers.
    EXPECT_EQ(FileUserDefaults(folder, domain, log).value("KestrovaReplyLaterFlag"), PropertyList("red"));
    EXPECT_EQ(FileUserDefaults(folder, domain, log).value("KestrovaSendKey"), PropertyList("sendAndArchive"));
}

// Each key is judged by itself: the keymap and the false for KestrovaEnabled are used, while a
// number where a boolean belongs (2^64 - 1, beyond a signed 64-bit integer) and a list of the
// wrong shape leave their settings at the default.
TEST_F(SettingsStoreFileTest, ADamagedFileKeepsTheReadableSettings) {
    start();
    replaceFile("<dict>"
                "<key>KestrovaKeymap</key><string>superhuman</string>"
                "<key>KestrovaReplyLaterArchives</key><integer>18446744073709551615</integer>"
                "<key>KestrovaEnabled</key><false/>"
                "<key>KestrovaQuickFiles</key><array><string>damaged</string></array>"
                "</dict>");

    EXPECT_TRUE(runUntil([&] { return store->current().keymap == BaseKeymap::superhuman; }));
    KestrovaSettings expected;
    expected.keymap = BaseKeymap::superhuman;
    expected.isEnabled = false;
    EXPECT_EQ(store->current(), expected);

    store->update([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
    expected.inboxZeroMode = true;
    EXPECT_EQ(store->current(), expected);
    // A second store on the same file must reach the same record, so the update lost none of the
    // readable settings when it wrote.
    EXPECT_EQ(SettingsStore::make(std::make_shared<FileUserDefaults>(folder, domain, log), queue)->current(),
              expected);
}

// Unlike a file with some bad values, one that yields no dictionary at all is not taken as
// "everything removed": the record stays as it was instead of falling back to the defaults.
TEST_F(SettingsStoreFileTest, AFileDamagedWhileInUseChangesNoSetting) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"garbage", "\x01\x02garbage"},
        {"empty", ""},
        {"an array at its root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
    };
    for (const auto& testCase : cases) {
        // Each case begins with an empty folder and no records, so neither the file nor the count
        // of the case before plays a part.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        listener.records.clear();
        start();
        ASSERT_TRUE(store->update([](KestrovaSettings& settings) {
            settings.keymap = BaseKeymap::superhuman;
        })) << testCase.name;
        const KestrovaSettings held = store->current();

        const auto temporary = folder / "elsewhere.tmp";
        std::ofstream(temporary, std::ios::binary) << testCase.text;
        std::filesystem::rename(temporary, folder / (domain + ".plist"));
        // Makes `ours` look at the replaced file now, so the test need not wait for its watcher;
        // the queue then runs any reload this caused.
        ours->synchronize();
        queue->runPending();
        EXPECT_EQ(store->current(), held) << testCase.name;
        // The single record is that of the keymap update; the damaged file added none.
        EXPECT_EQ(listener.records.size(), 1u) << testCase.name;

        ASSERT_TRUE(store->update([](KestrovaSettings& settings) { settings.inboxZeroMode = true; }))
            << testCase.name;
        EXPECT_EQ(store->current().keymap, BaseKeymap::superhuman) << testCase.name;
        // This update changed only inboxZeroMode, yet the keymap is in the file again: the
        // settings held from before the damage are written back with it.
        EXPECT_EQ(FileUserDefaults(folder, domain, log).value("KestrovaKeymap"), PropertyList("superhuman"))
            << testCase.name;
        // Ends the store and its defaults before the next round removes the folder they use.
        store.reset();
        ours.reset();
    }
}

TEST_F(SettingsStoreFileTest, AnUpdateOfTwoSettingsIsSeenWholeByAnotherProcess) {
    start();
    std::mutex mutex;
    std::vector<std::pair<std::optional<PropertyList>, std::optional<PropertyList>>> seen;
    platform::RecordingKeyObserver recorder;
    // Last: its watcher thread reports to what is declared above.
    FileUserDefaults theirs(folder, domain, log);
    const auto observation = theirs.observe({"KestrovaKeymap", "KestrovaInboxZeroMode"},
                                            std::make_shared<FakeInlineQueue>(), [&](const std::string& key) {
                                                {
                                                    // The callback runs on another thread than the test
                                                    // body, which reads `seen` at the end, so both sides
                                                    // take the lock.
                                                    std::lock_guard lock(mutex);
                                                    seen.emplace_back(theirs.value("KestrovaKeymap"),
                                                                      theirs.value("KestrovaInboxZeroMode"));
                                                }
                                                recorder.observer()(key);
                                            });

    EXPECT_TRUE(store->update([](KestrovaSettings& settings) {
        settings.keymap = BaseKeymap::superhuman;
        settings.inboxZeroMode = true;
    }));

    ASSERT_TRUE(recorder.waitFor([&](const std::vector<std::string>&) {
        return theirs.value("KestrovaInboxZeroMode") == PropertyList(true);
    }));
    std::lock_guard lock(mutex);
    for (const auto& [keymap, inboxZero] : seen) {
        // Compares two yes-or-no answers: both old or both new passes, while "superhuman" beside a
        // missing inbox value gives true against false and fails.
        EXPECT_EQ(keymap == PropertyList("superhuman"), inboxZero == PropertyList(true));
    }
}

TEST_F(SettingsStoreFileTest, AnUpdateOnAFullFileSystemFailsAndKeepsTheOldFileAndRecord) {
    SmallFileSystem small;
    // Mounted before start(), so that the defaults file is created on the 65536-byte file system
    // and not in the folder beneath it.
    if (!small.mount(folder, 64 * 1024)) {
        GTEST_SKIP() << "no right to mount a small file system here";
    }
    start();
    ASSERT_TRUE(store->update([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; }));
    // Filled only after one update has been saved, so there is an old file and an old record for
    // the failing update to preserve.
    small.fill();

    EXPECT_FALSE(store->update([](KestrovaSettings& settings) { settings.replyKey = ReplyKey::replyAll; }));

    EXPECT_EQ(store->current().replyKey, ReplyKey::reply);
    // The one record comes from the first update; the failed one told the listener nothing.
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(listener.records.back(), store->current());
    const FileUserDefaults reader(folder, domain, log);
    EXPECT_EQ(reader.value("KestrovaKeymap"), PropertyList("superhuman"));
    EXPECT_EQ(reader.value("KestrovaReplyKey"), std::nullopt);
    EXPECT_FALSE(log->lines().empty());
}

TEST_F(SettingsStoreFileTest, AnotherProcessWritingWhileAnUpdateIsMadeKeepsItsWrite) {
    start();
    std::thread other;
    ASSERT_TRUE(store->update([&](KestrovaSettings& settings) {
        // Once the update has read the file, before it writes: the other writer waits for the lock.
        if (!other.joinable()) {
            // Started once only, since the update may call this function again and assigning to a
            // thread that is still joinable ends the program.
            other = std::thread([this] {
                EXPECT_TRUE(FileUserDefaults(folder, domain, log)
                                .setValue("KestrovaSendKey", PropertyList("sendAndArchive")));
            });
        }
        settings.keymap = BaseKeymap::superhuman;
    }));
    // Joined after the update has returned: joining inside it would wait for a writer that is
    // itself waiting for the lock the update holds.
    other.join();

    const FileUserDefaults reader(folder, domain, log);
    EXPECT_EQ(reader.value("KestrovaSendKey"), PropertyList("sendAndArchive"));
    EXPECT_EQ(reader.value("KestrovaKeymap"), PropertyList("superhuman"));
    // The other writer's value reaches the record through a queued reload, so the main queue has
    // to run before it shows.
    EXPECT_TRUE(runUntil([&] {
        return store->current().sendKey == SendKey::sendAndArchive &&
               store->current().keymap == BaseKeymap::superhuman;
    }));
}

} // namespace
} // namespace kestrova
