// The sync service over a real settings file: what happens to that file outside the program (a
// removal, a save the program did not live to stamp) reaches sync as it should.

#include "core/sync/SyncLedger.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/Eventually.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace kestrova {
namespace {

class SettingsSyncOverASettingsFileTest : public ::testing::Test {
protected:
    static constexpr double startTime = 1'800'000'000;

    /// One run of the program: its settings file, stores and sync service over the cloud folder.
    struct Program {
        Program(const std::filesystem::path& folder, std::shared_ptr<platform::ManualMainQueue> queue,
                std::shared_ptr<platform::ManualClock> clock, std::shared_ptr<platform::SystemLog> log)
            : defaults(std::make_shared<platform::FileUserDefaults>(folder / "settings", "Kestrova", log)),
              settings(SettingsStore::make(defaults, queue)),
              snippets(SnippetStore::make(defaults, clock, queue, [] { return "S1"; })),
              sync(SettingsSync::make(
                  settings, defaults, clock, queue, true, snippets,
                  [=] {
                      return platform::DirectoryCloudStore::make(folder / "cloud", "M", clock, queue, log,
                                                                 SettingsSync::keyRank);
                  },
                  log)) {
            settings->setOnChange([this](const KestrovaSettings& record) { sync->settingsChanged(record); });
        }

        std::shared_ptr<platform::FileUserDefaults> defaults;
        std::shared_ptr<SettingsStore> settings;
        std::shared_ptr<SnippetStore> snippets;
        std::shared_ptr<SettingsSync> sync;
    };

    std::unique_ptr<Program> open() { return std::make_unique<Program>(folder.path(), queue, clock, log); }

    std::filesystem::path settingsFile() const { return folder.path() / "settings" / "Kestrova.plist"; }

    /// Every file below the cloud folder with what it holds.
    std::map<std::string, std::string> cloudFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() / "cloud")) {
            if (entry.is_regular_file()) {
                files[entry.path().lexically_relative(folder.path()).string()] =
                    platform::FileIO::readWhole(entry.path()).value_or("");
            }
        }
        return files;
    }

    std::size_t linesMentioningTheSettingsFile() const {
        const auto lines = log->lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(settingsFile().string()) != std::string::npos;
            }));
    }

    TemporaryFolder folder;
    std::shared_ptr<platform::ManualMainQueue> queue = std::make_shared<platform::ManualMainQueue>();
    std::shared_ptr<platform::ManualClock> clock =
        std::make_shared<platform::ManualClock>(AbsoluteTime::fromSecondsSince1970(startTime), Uptime{});
    std::shared_ptr<platform::CapturingSystemLog> log = std::make_shared<platform::CapturingSystemLog>();
};

TEST_F(SettingsSyncOverASettingsFileTest, ASettingsFileRemovedWhileItRunsSendsNothingAndComesBackAtTheEnd) {
    auto program = open();
    ASSERT_TRUE(program->sync->setOn(true));
    program->settings->update([](KestrovaSettings& record) { record.keymap = BaseKeymap::superhuman; });
    ASSERT_FALSE(program->snippets->rename(program->snippets->add().id, "Thanks"));
    queue->advance(60);
    const std::map<std::string, std::string> sent = cloudFiles();
    ASSERT_FALSE(sent.empty());

    std::filesystem::remove(settingsFile());
    // Either the removal is told, or it reached the settings as a change.
    ASSERT_TRUE(eventually([&] {
        queue->runPending();
        return linesMentioningTheSettingsFile() > 0 ||
               program->settings->current().keymap != BaseKeymap::superhuman;
    }));
    queue->advance(60);

    EXPECT_EQ(program->settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_EQ(cloudFiles(), sent);
    EXPECT_EQ(linesMentioningTheSettingsFile(), 1u);
    program.reset();

    // The next start finds what the program held: sync on, the setting and the snippet.
    program = open();
    program->sync->start();
    queue->advance(60);
    EXPECT_TRUE(program->sync->isOn());
    EXPECT_EQ(program->settings->current().keymap, BaseKeymap::superhuman);
    ASSERT_EQ(program->snippets->library().snippets.size(), 1u);
    EXPECT_EQ(program->snippets->library().snippets.front().name, "Thanks");
    EXPECT_EQ(cloudFiles(), sent);
}

TEST_F(SettingsSyncOverASettingsFileTest, AChangeSavedBeforeAKillIsDatedByTheSettingsFilesTime) {
    open().reset();
    // Saved by a run that stopped before its sync service could stamp it.
    SettingsStore::make(
        std::make_shared<platform::FileUserDefaults>(folder.path() / "settings", "Kestrova", log), queue)
        ->update([](KestrovaSettings& record) { record.keymap = BaseKeymap::superhuman; });
    constexpr double savedAt = startTime + 600;
    const struct timespec times[2] = {{static_cast<time_t>(savedAt), 0}, {static_cast<time_t>(savedAt), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, settingsFile().c_str(), times, 0), 0);
    clock->advance(3600);

    const auto program = open();

    const SyncLedger ledger =
        SyncLedger::fromPropertyList(program->defaults->value("KestrovaSyncLedger"), [] { return ""; });
    EXPECT_EQ(ledger.stamps.at(SyncedSetting::setting(Setting::keymap)).at, savedAt);
}

} // namespace
} // namespace kestrova
