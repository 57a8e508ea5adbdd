#include "engine/sync/SettingsSync.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/engine/FolderSyncMachines.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <unicode/calendar.h>
#include <vector>

namespace kestrova {
namespace {

struct Held {
    BaseKeymap keymap;
    std::string snippetName;
    std::vector<std::string> mailbox;

    bool operator==(const Held&) const = default;
    friend void PrintTo(const Held& held, std::ostream* out) {
        *out << rawValue(held.keymap) << ", " << held.snippetName << ", "
             << (held.mailbox.empty() ? "" : held.mailbox.front());
    }
};

Held held(const SyncMachine& machine) {
    const auto& snippets = machine.snippets->library().snippets;
    const auto& quickFiles = machine.settings->current().quickFiles;
    return {machine.settings->current().keymap, snippets.empty() ? "" : snippets.front().name,
            quickFiles.empty() ? std::vector<std::string>{} : quickFiles.front().mailbox};
}

void change(SyncMachine& machine, const std::string& snippet, BaseKeymap keymap, const std::string& mailbox) {
    machine.edit([keymap](KestrovaSettings& settings) { settings.keymap = keymap; });
    machine.snippets->rename(snippet, mailbox);
    machine.moveFirstQuickFile({mailbox});
}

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
        a.edit([&](KestrovaSettings& settings) {
            const SyncStamp stamp = a.stamp();
            settings.putQuickFile(QuickFile{.id = "Q1",
                                            .mailbox = {"Receipts"},
                                            .mode = QuickFileMode::move,
                                            .marksRead = false,
                                            .flag = std::nullopt,
                                            .key = KeyBinding::key("1"),
                                            .created = stamp.at,
                                            .stamp = stamp});
        });
        ASSERT_TRUE(machines.settle()) << engine;
        b.sync->setOn(true);
        ASSERT_TRUE(machines.settle()) << engine;
        ASSERT_EQ(held(b), held(a)) << engine;

        // Both change the same setting, snippet and filing shortcut at the same moment.
        change(a, snippet, BaseKeymap::superhuman, "From A");
        change(b, snippet, BaseKeymap::gmail, "From B");
        ASSERT_TRUE(machines.settle()) << engine;
        EXPECT_EQ(held(a), held(b)) << engine;

        change(a, snippet, BaseKeymap::none, "A again");
        ASSERT_TRUE(machines.settle()) << engine;
        const Held expected{BaseKeymap::none, "A again", {"A again"}};
        EXPECT_EQ(held(a), expected) << engine;
        EXPECT_EQ(held(b), expected) << engine;
        EXPECT_EQ(machines.engine.writtenByBoth(), std::vector<std::string>{}) << engine;
        EXPECT_TRUE(machines.engine.conflicted().empty()) << engine;
    }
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
        folder.write("b/cloud/" + platform::DirectoryCloudStore::fileName("keymap"),
                     *platform::PlistConversion::xmlFromValue(
                         SyncRecord{keymap, {a.now() + ahead, "E"}}.propertyList()));
    };
    earlierWrites("none", 60);
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none);
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::none);
    earlierWrites("gmail", 120);
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);

    // Told to A, whose changes of the key that machine does not get.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale::getUS(), status));
    const auto line = a.sync->status().line(a.now(), *calendar, icu::Locale::getUS());
    EXPECT_NE(line.value_or("").find("Another Mac runs an earlier version of Kestrova"), std::string::npos)
        << line.value_or("(none)");
    const auto lines = a.log->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& text) {
                                return text.find("earlier version of Kestrova") != std::string::npos;
                            }),
              1)
        << fmt::format("{}", fmt::join(lines, "\n"));
}

} // namespace
} // namespace kestrova
