/*
 * Checks what sync does when the store, the settings file or a single value runs out of room. The
 * fixture joins simulated machines to one scheduler and one fake cloud server, and has helpers
 * that fill the store with filler or with snippets. A test brings about a refusal, lets the
 * exchange settle or the retry delay pass, and then compares the machines' settings, the cloud's
 * records, the status and the log. Tests that go through several cases clear the machines before
 * they replace the server those were joined to.
 */
#include "engine/sync/SettingsSync.hpp"
#include "support/engine/SyncMachines.hpp"

#include <algorithm>
#include <cstddef>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Reason = platform::CloudChangeReason;

// The members are public because the lambdas in one test reach them through a reference to this
// class, which protected access would not allow from a derived test.
class SettingsSyncRoomTest : public ::testing::Test {
public:
    static Snippet snippet(const std::string& id, SyncStamp stamp, std::string body) {
        return Snippet{.id = id,
                       .name = id,
                       .subject = "",
                       .body = std::move(body),
                       .created = stamp.at,
                       .stamp = stamp};
    }
    static PropertyList::Array propertyLists(const std::vector<Snippet>& snippets) {
        PropertyList::Array array;
        for (const Snippet& each : snippets) {
            array.push_back(each.propertyList());
        }
        return array;
    }
    // Counts lines, so a line that holds the text twice counts once.
    static std::size_t linesWith(const SyncMachine& machine, std::string_view text) {
        const std::vector<std::string> lines = machine.log->lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    /// Leaves the store room for this many bytes more, under a key of no machine's.
    bool fillTheStoreLeaving(std::size_t room) {
        // A filler already in the store would be counted here and then replaced, which leaves too
        // much room; call this with none in place.
        std::size_t held = 0;
        for (const std::string& key : server->keys()) {
            held += platform::CloudLimits::valueSize(key, *server->value(key));
        }
        // The numbers are unsigned, so what is held and the room asked for must together stay
        // within the limit, or this wraps around.
        const std::size_t bytes = platform::CloudLimits::maxTotalBytes - held - room;
        // Made at full length first, to measure the cost. If 1,000 characters measure 1,010 bytes,
        // the filler is cut to 990 and takes 1,000.
        std::string filler(bytes, 'x');
        // Less what the value costs besides its characters.
        filler.resize(bytes - (platform::CloudLimits::valueSize("filler", filler) - bytes));
        return server->writeFromElsewhere("filler", filler);
    }
    // Takes out the filler alone; the records the machines wrote stay.
    bool emptyTheStore() { return server->writeFromElsewhere("filler", std::nullopt); }

    // Turns sync on at once, so values a machine should hold before it connects must come in
    // through `options`. The reference stays good when more machines are added, since the vector
    // holds pointers.
    SyncMachine& machine(const std::string& name, SyncMachine::Options options = {}) {
        machines.push_back(std::make_unique<SyncMachine>(name, scheduler, server, std::move(options)));
        machines.back()->sync->setOn(true);
        return *machines.back();
    }
    // Nothing comes back when the key is missing, nor when its value cannot be read as a record.
    std::optional<SyncRecord> cloudRecord(const std::string& key) const {
        const auto value = server->value(key);
        return value ? SyncRecord::fromPropertyList(*value) : std::nullopt;
    }
    // The qualified name is needed: the member hides the free function of the same name.
    bool settle() { return kestrova::settle(*scheduler, *server); }
    // Moves the simulated time by one retry delay and runs what falls due, with no real waiting.
    void waitForTheRetry() { scheduler->runUntil(scheduler->now() + SettingsSync::retryDelay.inSeconds()); }
    static constexpr int inStore = 90;
    /// Snippets from elsewhere whose bodies take three bytes a character in the settings file and two
    /// in the store, so that the store holds more of them than the settings file can.
    void fillTheStoreWithSnippets() {
        std::string body;
        // One character of three bytes in UTF-8. A body is 15,000 bytes in the settings file and
        // 10,000 in the store, so the 90 bodies come to 1,350,000 and 900,000.
        for (int count = 0; count < 5000; ++count) {
            body += "\xE6\xBC\xA2";
        }
        for (int index = 0; index < inStore; ++index) {
            // Ids run from S1000 to S1089 and times from 1000 to 1089, so no two snippets share
            // either.
            const Snippet record = snippet("S" + std::to_string(1000 + index), {1000.0 + index, "Z"}, body);
            // A failed ASSERT leaves this helper only; the calling test goes on.
            ASSERT_TRUE(server->writeFromElsewhere(SnippetEntry::cloudKey(record.id),
                                                   SnippetEntry{record}.propertyList()));
        }
    }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<sim::FakeCloudServer> server = sim::FakeCloudServer::make();
    std::vector<std::unique_ptr<SyncMachine>> machines;
};

TEST_F(SettingsSyncRoomTest, SnippetsTakenFromTheStoreLeaveRoomForASettingFromElsewhere) {
    fillTheStoreWithSnippets();
    SyncMachine& b = machine("B");
    ASSERT_TRUE(settle());
    const std::size_t taken = b.snippets->library().snippets.size();
    ASSERT_GT(taken, 0u);
    // Fewer than the store holds, which shows that the settings file was what ran out.
    ASSERT_LT(taken, std::size_t{inStore});

    // Larger than one snippet, so that it never fits the last gap the snippets leave.
    const std::vector<std::string> archive{"Archive", std::string(12'000, 'a')};
    const PropertyList value = PropertyList::Array(archive.begin(), archive.end());
    // Stamped ten seconds ahead of B, so it is newer than anything B holds.
    server->writeFromElsewhere("archiveMailbox", SyncRecord{value, {b.now() + 10, "Z"}}.propertyList());
    ASSERT_TRUE(settle());
    EXPECT_EQ(b.settings->current().archiveMailbox, archive);
    // Checked in the saved defaults as well, since a value held only in memory would be lost at
    // the next start.
    EXPECT_EQ(b.defaults->value("KestrovaArchiveMailbox"), value);
    // Further passes take no snippet into the room kept.
    waitForTheRetry();
    EXPECT_EQ(b.snippets->library().snippets.size(), taken);
    EXPECT_EQ(linesWith(b, "settings file could not be saved"), 0u);
}

TEST_F(SettingsSyncRoomTest, ASettingFromElsewhereTheSettingsFileRefusesIsToldOnceAndTakenOnceItCan) {
    SyncMachine& a = machine("A");
    SyncMachine& b = machine("B");
    ASSERT_TRUE(settle());

    a.storage->refusing = true;
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    ASSERT_TRUE(settle());
    // Two more tries fail here, yet the log must still hold a single line about the keymap.
    waitForTheRetry();
    waitForTheRetry();
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);
    EXPECT_EQ(linesWith(a, "\"keymap\""), 1u) << fmt::format("{}", fmt::join(a.log->lines(), "\n"));

    a.storage->refusing = false;
    waitForTheRetry();
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value));
    // Refused again later, it is told again.
    a.storage->refusing = true;
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    ASSERT_TRUE(settle());
    // Two in all: one for each spell of refusal, not one for each try.
    EXPECT_EQ(linesWith(a, "\"keymap\""), 2u);
}

TEST_F(SettingsSyncRoomTest, ASettingGoesOutAtOnceWhileSnippetsWaitForRoom) {
    struct Wait {
        const char* name;
        // Brings the machine to the state where snippets wait. Both ways must end in
        // QuotaExceeded, which the loop checks before it edits a setting.
        std::function<void(SettingsSyncRoomTest&, SyncMachine&)> make;
    };
    const std::vector<Wait> waits{
        {"a snippet the store has no room for",
         [](SettingsSyncRoomTest& test, SyncMachine& a) {
             ASSERT_TRUE(test.fillTheStoreLeaving(5000));
             ASSERT_TRUE(test.settle());
             // Without a delay the upload is due at once, and the settle that follows sees it
             // refused: 10,000 characters against 5,000 bytes of room.
             a.snippets->setUploadDelay(Duration::seconds(0));
             a.snippets->setBody(a.snippets->add().id, std::string(10'000, 'b'));
         }},
        {"snippets from the store the settings file has no room for",
         [](SettingsSyncRoomTest& test, SyncMachine&) { test.fillTheStoreWithSnippets(); }},
    };
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.name);
        machines.clear();
        server = sim::FakeCloudServer::make();
        SyncMachine& a = machine("A");
        ASSERT_TRUE(settle());
        wait.make(*this, a);
        ASSERT_TRUE(settle());
        ASSERT_EQ(a.sync->status(), SyncStatus{SyncStatus::QuotaExceeded{}});

        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
        a.edit([](KestrovaSettings& settings) {
            settings.putQuickFile(QuickFile{.id = "Q1",
                                            .mailbox = {"Receipts"},
                                            .mode = QuickFileMode::move,
                                            .marksRead = false,
                                            .flag = std::nullopt,
                                            .key = KeyBinding::key("1"),
                                            .created = 1,
                                            .stamp = {1, "A"}});
        });
        ASSERT_TRUE(settle());
        const std::optional<SyncRecord> keymap = cloudRecord("keymap");
        // Compared as optionals, so that a missing record fails the check instead of being
        // dereferenced.
        EXPECT_EQ(keymap ? std::optional(keymap->value) : std::nullopt, PropertyList("superhuman"));
        EXPECT_TRUE(server->value(QuickFileEntry::cloudKey("Q1")));
    }
}

TEST_F(SettingsSyncRoomTest, SnippetsPastTheStoresShareAreToldInTheLogAndTheStatus) {
    // As many as the store's share for snippets holds, and some more.
    std::vector<Snippet> snippets;
    // 45 bodies of 20,000 characters, 900,000 in all.
    for (int index = 0; index < 45; ++index) {
        snippets.push_back(
            snippet("S" + std::to_string(1000 + index), {1000.0 + index, "A"}, std::string(20'000, 'a')));
    }
    SyncMachine& a = machine(
        "A",
        {.clockOffset = 0, .stored = {{"KestrovaSnippets", propertyLists(snippets)}}, .available = true});
    ASSERT_TRUE(settle());
    // The number left out is worked out with the same budget and the ids found in the cloud, so
    // the test does not depend on how many snippets the share happens to hold.
    const std::size_t left =
        a.snippets->state().localOnly(SnippetSyncState::budget, a.sync->snippetIDsInCloud(), 1000).size();
    ASSERT_GT(left, 0u);
    EXPECT_EQ(a.sync->status(), (SyncStatus{SyncStatus::Synced{a.now(), left}}));
    EXPECT_EQ(linesWith(a, fmt::format("{} of 45 snippets stay on this machine", left)), 1u);

    // Another pass over the same snippets tells nothing new; one more that stays is told.
    a.sync->setOn(false);
    a.sync->setOn(true);
    a.snippets->add();
    ASSERT_TRUE(settle());
    EXPECT_EQ(a.sync->status(), (SyncStatus{SyncStatus::Synced{a.now(), left + 1}}));
    // One line for the first number left out and one for the number after the added snippet.
    EXPECT_EQ(a.log->lines().size(), 2u) << fmt::format("{}", fmt::join(a.log->lines(), "\n"));

    // Once every snippet fits, the status says nothing of them.
    for (std::size_t index = 0; index < 2 * (left + 1); ++index) {
        a.snippets->deleteItem(snippets[index].id);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(a.sync->status(), (SyncStatus{SyncStatus::Synced{a.now()}}));
}

TEST_F(SettingsSyncRoomTest, OneSnippetTooLargeForTheStoreHoldsBackNoOther) {
    // The settings file holds it; in the store, one character that is not ASCII makes every
    // character of it take two bytes, past what a value may take.
    const Snippet large = snippet("LARGE", {1000, "A"}, std::string(600'000, 'x') + "\xC3\xA9");
    SyncMachine& a = machine(
        "A", {.clockOffset = 0, .stored = {{"KestrovaSnippets", propertyLists({large})}}, .available = true});
    SyncMachine& b = machine("B");
    ASSERT_TRUE(settle());
    // Added after the large one has been refused, so they show that the refusal does not stop
    // later uploads.
    const std::string first = a.snippets->add().id;
    const std::string second = a.snippets->add().id;
    ASSERT_TRUE(settle());

    for (const std::string& id : {first, second}) {
        EXPECT_TRUE(server->value(SnippetEntry::cloudKey(id))) << id;
        EXPECT_TRUE(b.snippets->library().find(id)) << id;
    }
    EXPECT_FALSE(server->value(SnippetEntry::cloudKey("LARGE")));
    EXPECT_EQ(linesWith(a, "\"LARGE\""), 1u) << fmt::format("{}", fmt::join(a.log->lines(), "\n"));
    // The 1 is the large snippet; it is counted as staying here and does not turn the status into
    // QuotaExceeded.
    EXPECT_EQ(a.sync->status(), (SyncStatus{SyncStatus::Synced{a.now(), 1}}));
}

TEST_F(SettingsSyncRoomTest, AfterARefusedWriteTheNextChangeInTheStoreMergesWithoutAsking) {
    // The store's report of the refusal comes before the store changes again, or only after a merge
    // has sent what waited, as a folder's reports of both kinds delivered together come.
    for (const bool reportComesLate : {false, true}) {
        SCOPED_TRACE(reportComesLate ? "the report after the merge" : "the report at once");
        machines.clear();
        server = sim::FakeCloudServer::make();
        SyncMachine& a = machine("A");
        SyncMachine& b = machine("B");
        b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
        ASSERT_TRUE(settle());
        ASSERT_EQ(a.settings->current().keymap, BaseKeymap::none);

        std::vector<std::vector<std::string>> heldReports;
        // The service's own handler is kept and wrapped, so other reports pass straight through
        // and the held ones can be handed to it later.
        const platform::CloudKeyValueStore::ChangeHandler handler = a.cloud->onChange();
        a.cloud->setOnChange([&](Reason reason, const std::vector<std::string>& keys) {
            if (reason == Reason::quotaViolation && reportComesLate) {
                heldReports.push_back(keys);
            } else {
                handler(reason, keys);
            }
        });
        // Filled and settled before the edit, so that A's write is what meets the full store.
        ASSERT_TRUE(fillTheStoreLeaving(0));
        ASSERT_TRUE(settle());
        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
        ASSERT_TRUE(settle());
        // The refused write leaves the earlier record in place.
        EXPECT_EQ(cloudRecord("keymap")->value, PropertyList("none"));

        ASSERT_TRUE(emptyTheStore());
        ASSERT_TRUE(settle());
        EXPECT_EQ(cloudRecord("keymap")->value, PropertyList("superhuman"));
        // Hands over the reports held back, now that the value they complain of is already in the
        // store. With the report at once the list is empty.
        for (const std::vector<std::string>& keys : heldReports) {
            handler(Reason::quotaViolation, keys);
        }
        ASSERT_TRUE(settle());

        // A first connection would find this change at odds with the store's and ask.
        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::gmail; });
        // B's edit gives A a change in the store to merge while A has a keymap change of its own.
        b.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
        ASSERT_TRUE(settle());
        for (SyncMachine* machine : {&a, &b}) {
            EXPECT_EQ(machine->settings->current().keymap, BaseKeymap::gmail) << machine->name;
            EXPECT_TRUE(machine->settings->current().inboxZeroMode) << machine->name;
        }
        // Looks through the whole list of statuses, since a question asked and withdrawn would not
        // show in the last one.
        EXPECT_TRUE(std::none_of(a.statuses.begin(), a.statuses.end(), [](const SyncStatus& status) {
            return std::holds_alternative<SyncStatus::Choosing>(status.value);
        }));
    }
}

} // namespace
} // namespace kestrova
