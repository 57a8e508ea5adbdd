#include "engine/sync/SettingsSync.hpp"
#include "support/engine/SyncMachines.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;

QuickFile shortcut(const std::string& id, SyncStamp stamp, std::string mailbox) {
    return QuickFile{.id = id,
                     .mailbox = {std::move(mailbox)},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = KeyBinding::key(id == "Q1" ? "1" : "2"),
                     .created = stamp.at,
                     .stamp = stamp};
}

/// Machines that sync through one fake server; each scenario makes its own.
class Cloud {
public:
    SyncMachine& machine(const std::string& name, SyncMachine::Options options = {}) {
        machines_.push_back(std::make_unique<SyncMachine>(name, scheduler, server, std::move(options)));
        machines_.back()->sync->setOn(true);
        return *machines_.back();
    }
    bool settle() { return kestrova::settle(*scheduler, *server); }
    std::optional<SnippetEntry> cloudSnippet(const std::string& id) const {
        const auto value = server->value(SnippetEntry::cloudKey(id));
        return value ? SnippetEntry::fromPropertyList(*value) : std::nullopt;
    }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<sim::FakeCloudServer> server = sim::FakeCloudServer::make();

private:
    std::vector<std::unique_ptr<SyncMachine>> machines_;
};

TEST(SettingsSyncConvergence, OneSettingEditedOnTwoMachinesEndsOnTheGreaterStamp) {
    // A's clock is 100 s behind: B's edit wins even when A edits after it.
    for (const bool aEditsLast : {false, true}) {
        Cloud cloud;
        SyncMachine& a = cloud.machine("A", {.clockOffset = -100, .stored = {}, .available = true});
        SyncMachine& b = cloud.machine("B");
        ASSERT_TRUE(cloud.settle());
        SyncMachine& first = aEditsLast ? b : a;
        SyncMachine& last = aEditsLast ? a : b;
        first.edit([&](KestrovaSettings& settings) {
            settings.keymap = &first == &a ? BaseKeymap::superhuman : BaseKeymap::none;
        });
        cloud.scheduler->sleep(1);
        last.edit([&](KestrovaSettings& settings) {
            settings.keymap = &last == &a ? BaseKeymap::superhuman : BaseKeymap::none;
        });
        ASSERT_TRUE(cloud.settle()) << aEditsLast;
        EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none) << aEditsLast;
        EXPECT_EQ(b.settings->current().keymap, BaseKeymap::none) << aEditsLast;
        const auto record = SyncRecord::fromPropertyList(cloud.server->value("keymap").value());
        EXPECT_EQ(record->stamp.by, "B") << aEditsLast;
        EXPECT_EQ(record->value, PropertyList("none")) << aEditsLast;
    }
}

TEST(SettingsSyncConvergence, ANewerSnippetInTheCacheIsNotWrittenOverByAnotherEdit) {
    Cloud cloud;
    SyncMachine& a = cloud.machine("A");
    SyncMachine& b = cloud.machine("B");
    const std::string shared = a.snippets->add().id;
    const std::string own = a.snippets->add().id;
    ASSERT_TRUE(cloud.settle());
    cloud.scheduler->sleep(1);
    b.snippets->rename(shared, "From B");
    const SyncStamp bStamp = b.snippets->library().find(shared)->stamp;
    // B's record reaches A's cache; A edits another snippet before it takes B's.
    cloud.server->deliver();
    cloud.scheduler->sleep(1);
    a.snippets->rename(own, "Mine");
    EXPECT_EQ(cloud.cloudSnippet(shared)->stamp(), bStamp);
    ASSERT_TRUE(cloud.settle());
    EXPECT_EQ(cloud.cloudSnippet(shared)->stamp(), bStamp);
    EXPECT_EQ(a.snippets->library().find(shared)->name, "From B");
    EXPECT_EQ(b.snippets->library().find(own)->name, "Mine");
}

TEST(SettingsSyncConvergence, ALaterEditBringsADeletedSnippetBack) {
    Cloud cloud;
    SyncMachine& a = cloud.machine("A");
    SyncMachine& b = cloud.machine("B");
    const std::string id = a.snippets->add().id;
    ASSERT_TRUE(cloud.settle());
    a.snippets->deleteItem(id);
    cloud.scheduler->sleep(5);
    b.snippets->rename(id, "Still here");
    ASSERT_TRUE(cloud.settle());
    for (SyncMachine* machine : {&a, &b}) {
        ASSERT_TRUE(machine->snippets->library().find(id)) << machine->name;
        EXPECT_EQ(machine->snippets->library().find(id)->name, "Still here") << machine->name;
        EXPECT_FALSE(machine->snippets->state().deletions.contains(id)) << machine->name;
    }
}

TEST(SettingsSyncConvergence, FilingShortcutsChangedOnBothMachinesConverge) {
    Cloud cloud;
    SyncMachine& a = cloud.machine("A");
    SyncMachine& b = cloud.machine("B");
    a.edit([&](KestrovaSettings& settings) { settings.putQuickFile(shortcut("Q1", a.stamp(), "Receipts")); });
    b.edit([&](KestrovaSettings& settings) { settings.putQuickFile(shortcut("Q2", b.stamp(), "Travel")); });
    ASSERT_TRUE(cloud.settle());
    EXPECT_EQ(a.settings->current().quickFiles.size(), 2u);
    cloud.scheduler->sleep(1);
    a.edit([&](KestrovaSettings& settings) { settings.putQuickFile(shortcut("Q2", a.stamp(), "Trips")); });
    b.edit([&](KestrovaSettings& settings) { settings.deleteQuickFile("Q1", b.stamp()); });
    ASSERT_TRUE(cloud.settle());
    for (SyncMachine* machine : {&a, &b}) {
        const KestrovaSettings settings = machine->settings->current();
        ASSERT_EQ(settings.quickFiles.size(), 1u) << machine->name;
        EXPECT_EQ(settings.quickFiles[0].mailbox, std::vector<std::string>{"Trips"}) << machine->name;
        EXPECT_TRUE(settings.quickFileDeletions.contains("Q1")) << machine->name;
    }
    EXPECT_EQ(a.settings->current().quickFileState(), b.settings->current().quickFileState());
}

TEST(SettingsSyncConvergence, AChangeWinsOverRecordsStampedAheadOfThisClock) {
    for (const double ahead : {3600.0, 50 * 365.25 * 86'400}) {
        Cloud cloud;
        SyncMachine& a = cloud.machine("A");
        SyncMachine& b = cloud.machine("B");
        ASSERT_TRUE(cloud.settle());
        // A machine whose clock runs ahead wrote a setting, a snippet and a filing shortcut.
        const SyncStamp fast{a.now() + ahead, "Z"};
        cloud.server->writeFromElsewhere("keymap", SyncRecord{"superhuman", fast}.propertyList());
        const Snippet snippet{
            .id = "S", .name = "Hi", .subject = "", .body = "Hi", .created = 1, .stamp = fast};
        cloud.server->writeFromElsewhere(SnippetEntry::cloudKey("S"), SnippetEntry{snippet}.propertyList());
        cloud.server->writeFromElsewhere(QuickFileEntry::cloudKey("Q1"),
                                         QuickFileEntry{shortcut("Q1", fast, "Receipts")}.propertyList());
        ASSERT_TRUE(cloud.settle());
        ASSERT_EQ(b.settings->current().keymap, BaseKeymap::superhuman) << ahead;

        cloud.scheduler->sleep(1);
        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
        a.snippets->setBody("S", "Changed here");
        a.moveFirstQuickFile({"Trips"});
        ASSERT_TRUE(cloud.settle()) << ahead;
        for (SyncMachine* machine : {&a, &b}) {
            const KestrovaSettings settings = machine->settings->current();
            EXPECT_EQ(settings.keymap, BaseKeymap::none) << machine->name << " " << ahead;
            EXPECT_EQ(machine->snippets->library().find("S")->body, "Changed here")
                << machine->name << " " << ahead;
            EXPECT_EQ(settings.quickFiles.at(0).mailbox, std::vector<std::string>{"Trips"})
                << machine->name << " " << ahead;
        }
        EXPECT_EQ(SyncRecord::fromPropertyList(cloud.server->value("keymap").value())->value,
                  PropertyList("none"));
        const std::vector<std::string> lines = b.log->lines();
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("keymap") != std::string::npos; }),
            ahead > FutureStamps::maxAhead ? 1 : 0)
            << ahead;
    }
}

} // namespace
} // namespace kestrova
