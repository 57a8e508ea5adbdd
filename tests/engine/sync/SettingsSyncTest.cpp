/*
 * Follows settings, snippets and quick files from one simulated machine's stores through
 * SettingsSync to a fake cloud server and on to other machines. The fixture's machines share one
 * scheduler and one server, so time passes and reports arrive when a test settles, sleeps or runs
 * the scheduler. A machine starts with sync off, which lets a test prepare both sides before setOn
 * or start connects them. A restart is played by giving a new machine the values an old one
 * stored. One test builds the services by hand over a real folder instead.
 */
#include "engine/sync/SettingsSync.hpp"

#include "core/stamps/SyncClock.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/engine/SyncMachines.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;
using Reason = platform::CloudChangeReason;

constexpr double secondsPerDay = 86'400;

QuickFile syncedQuickFile(const std::string& id, SyncStamp stamp, std::string mailbox = "Receipts") {
    return QuickFile{.id = id,
                     .mailbox = {std::move(mailbox)},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = KeyBinding::key("1"),
                     .created = stamp.at,
                     .stamp = stamp};
}

Snippet snippet(const std::string& id, SyncStamp stamp, std::string body = "Hello") {
    return Snippet{
        .id = id, .name = id, .subject = "", .body = std::move(body), .created = stamp.at, .stamp = stamp};
}

class SettingsSyncTest : public ::testing::Test {
protected:
    // Leaves sync off. The machines are held by pointer, so a reference stays good when another is
    // added.
    SyncMachine& machine(const std::string& name, SyncMachine::Options options = {}) {
        machines.push_back(std::make_unique<SyncMachine>(name, scheduler, server, std::move(options)));
        return *machines.back();
    }
    // Nothing comes back for a missing key or for a value that is no record. Several tests
    // dereference the result directly, so a missing record there ends the run rather than failing
    // one check.
    std::optional<SyncRecord> cloudRecord(const std::string& key) const {
        const auto value = server->value(key);
        return value ? SyncRecord::fromPropertyList(*value) : std::nullopt;
    }
    // Takes the snippet's id and adds the store's key form itself. The entry may be a live record
    // or a marker of a deletion, which `record` and `asDeleted` tell apart.
    std::optional<SnippetEntry> cloudSnippet(const std::string& id) const {
        const auto value = server->value(SnippetEntry::cloudKey(id));
        return value ? SnippetEntry::fromPropertyList(*value) : std::nullopt;
    }
    std::optional<QuickFileEntry> cloudQuickFile(const std::string& id) const {
        const auto value = server->value(QuickFileEntry::cloudKey(id));
        return value ? QuickFileEntry::fromPropertyList(*value) : std::nullopt;
    }
    // Qualified, because the member hides the free function of the same name.
    bool settle() { return kestrova::settle(*scheduler, *server); }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<sim::FakeCloudServer> server = sim::FakeCloudServer::make();
    std::vector<std::unique_ptr<SyncMachine>> machines;
};

TEST_F(SettingsSyncTest, TurningOnOverAnEmptyStoreUploadsEverythingStamped) {
    SyncMachine& a = machine("A");
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    // Q2 is added and then deleted, so that a marker exists and not just an absence; the same is
    // done below with a snippet.
    a.edit([&](KestrovaSettings& settings) {
        settings.putQuickFile(syncedQuickFile("Q1", a.stamp()));
        settings.putQuickFile(syncedQuickFile("Q2", a.stamp()));
        settings.deleteQuickFile("Q2", a.stamp());
    });
    const std::string kept = a.snippets->add().id;
    const std::string deleted = a.snippets->add().id;
    a.snippets->deleteItem(deleted);
    // Edits made while sync is off send nothing.
    EXPECT_TRUE(server->keys().empty());

    a.sync->setOn(true);
    // Read without settling first: the upload happens within setOn.
    EXPECT_EQ(cloudRecord("keymap")->value, PropertyList("superhuman"));
    EXPECT_EQ(cloudRecord("keymap")->stamp, a.stamp());
    // A setting that was never changed gets no record.
    EXPECT_FALSE(cloudRecord("afterArchive"));
    EXPECT_TRUE(cloudSnippet(kept)->record());
    EXPECT_TRUE(cloudSnippet(deleted)->asDeleted());
    EXPECT_TRUE(cloudQuickFile("Q1")->record());
    EXPECT_TRUE(cloudQuickFile("Q2")->asDeleted());
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Synced{a.now()}});
    // The time of the exchange is saved as well, so it can be compared in both places.
    EXPECT_EQ(a.defaults->value("KestrovaSyncLastSynced"), PropertyList(PropertyList::Date{a.now()}));
    EXPECT_EQ(a.sync->lastSynced(), a.now());
}

TEST_F(SettingsSyncTest, ADisagreementAsksAndUseICloudTakesItsSide) {
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {5000, "Z"}}.propertyList());
    server->writeFromElsewhere("snippet.S1", SnippetEntry{snippet("S1", {5000, "Z"})}.propertyList());
    SyncMachine& a = machine("A");
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    // Back to the value a new machine has. The change still counts as one made here, so it is at
    // odds with the store even though the keymap looks untouched.
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::gmail; });
    a.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });

    a.sync->setOn(true);
    // Only the keymap is asked about: Inbox Zero mode has no record in the store to disagree with.
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Choosing{{SyncedSetting::setting(Setting::keymap)}}});
    EXPECT_EQ(a.defaults->value("KestrovaSyncChoosing"), PropertyList(true));
    // While the question is open nothing moves in either direction, not even the snippet, which is
    // in no dispute.
    EXPECT_EQ(a.cloud->writes(), 0u);
    EXPECT_TRUE(a.snippets->library().snippets.empty());

    a.sync->choose(SettingsSync::Choice::useICloud);
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_FALSE(a.defaults->value("KestrovaSyncChoosing"));
    // The old stamp shows that the store's record was taken as it was and not written again.
    EXPECT_EQ(cloudRecord("keymap")->stamp, (SyncStamp{5000, "Z"}));
    // Taking the store's side settles the disputed setting; a setting the store lacked still goes
    // up from this machine.
    EXPECT_EQ(cloudRecord("inboxZeroMode")->value, PropertyList(true));
    EXPECT_TRUE(a.snippets->library().find("S1"));
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value));
    // Synced is reported before the values were applied, and once more after the exchange.
    ASSERT_GE(a.statuses.size(), 2u);
    // The last but one status has no time yet, as the exchange had not finished.
    EXPECT_EQ(a.statuses[a.statuses.size() - 2], SyncStatus{SyncStatus::Synced{std::nullopt}});
}

TEST_F(SettingsSyncTest, ReplaceICloudWritesEverySettingWithOneNewStamp) {
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {5000, "Z"}}.propertyList());
    SyncMachine& a = machine("A");
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    a.sync->setOn(true);
    // Ten seconds on, so that the stamp made by the choice differs from the one the edit made.
    scheduler->sleep(10);
    a.sync->choose(SettingsSync::Choice::replaceICloud);
    // Goes through settings this machine never changed as well: replacing writes those too, with
    // the same stamp.
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        const auto record = cloudRecord(setting.cloudKey());
        ASSERT_TRUE(record) << setting.cloudKey();
        EXPECT_EQ(record->stamp, a.stamp()) << setting.cloudKey();
    }
    EXPECT_EQ(cloudRecord("keymap")->value, PropertyList("none"));
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none);
}

// Both choices are tried, each on a new server, as each has to save something before it may take
// effect.
TEST_F(SettingsSyncTest, AChoiceThatCannotBeSavedStaysPendingAndChangesNothing) {
    for (const SettingsSync::Choice choice :
         {SettingsSync::Choice::useICloud, SettingsSync::Choice::replaceICloud}) {
        const char* name = choice == SettingsSync::Choice::useICloud ? "use iCloud" : "replace iCloud";
        machines.clear();
        server = sim::FakeCloudServer::make();
        server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {5000, "Z"}}.propertyList());
        SyncMachine& a = machine("A");
        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
        a.sync->setOn(true);
        const SyncStatus asked = a.sync->status();
        const std::size_t cloudWrites = a.cloud->writes();

        a.storage->refusing = true;
        EXPECT_FALSE(a.sync->choose(choice)) << name;
        // Runs what may have been queued, so that a change made late would show in the checks
        // below.
        scheduler->runUntilIdle();
        EXPECT_EQ(a.sync->status(), asked) << name;
        EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none) << name;
        // The saved flag must stay, or a restart would forget that the question is open.
        EXPECT_EQ(a.defaults->value("KestrovaSyncChoosing"), PropertyList(true)) << name;
        EXPECT_EQ(a.cloud->writes(), cloudWrites) << name;

        a.storage->refusing = false;
        // The same question can be answered again once saving works, with no need to reconnect.
        EXPECT_TRUE(a.sync->choose(choice)) << name;
        EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value)) << name;
        EXPECT_EQ(a.settings->current().keymap,
                  choice == SettingsSync::Choice::useICloud ? BaseKeymap::superhuman : BaseKeymap::none)
            << name;
        EXPECT_EQ(cloudRecord("keymap")->value,
                  PropertyList(choice == SettingsSync::Choice::useICloud ? "superhuman" : "none"))
            << name;
    }
}

TEST_F(SettingsSyncTest, AChangeThatCannotBeSavedNeverLeavesTheMachine) {
    SyncMachine& a = machine("A");
    SyncMachine& b = machine("B");
    a.sync->setOn(true);
    b.sync->setOn(true);
    ASSERT_TRUE(settle());
    // Counted after both machines have settled, so that their first exchange is left out.
    const std::size_t cloudWrites = a.cloud->writes();

    a.storage->refusing = true;
    EXPECT_FALSE(
        a.settings->update([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; }));
    ASSERT_TRUE(settle());

    // The refused value is not kept in memory either; gmail is what the machine held before.
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);
    EXPECT_EQ(a.cloud->writes(), cloudWrites);
    // No record at all, so the other machine had nothing to take.
    EXPECT_FALSE(cloudRecord("keymap"));
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::gmail);
}

TEST_F(SettingsSyncTest, AValueFromElsewhereThatCannotBeSavedIsTakenAtTheNextStart) {
    SyncMachine& a = machine("A");
    SyncMachine& b = machine("B");
    a.sync->setOn(true);
    b.sync->setOn(true);
    ASSERT_TRUE(settle());

    a.storage->refusing = true;
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    // The store has B's value and A has seen it, but could not save it.
    ASSERT_TRUE(settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);
    // A later change that is saved saves the ledger too: it must not hold a stamp for a value that
    // is not held.
    a.storage->refusing = false;
    a.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
    ASSERT_TRUE(settle());

    // Taken before sync is turned off below, so the copy still says that sync is on. Keys written
    // and later removed have no value and are left out.
    Dictionary stored;
    for (const std::string& key : a.defaults->writtenKeys()) {
        if (auto value = a.defaults->value(key)) {
            stored[key] = std::move(*value);
        }
    }
    // The first run ends.
    a.sync->setOn(false);
    // The same name with the stored values plays the second run. It is connected with start, which
    // goes by the saved state, and not with setOn.
    SyncMachine& again = machine("A", {.clockOffset = 0, .stored = stored, .available = true});
    again.sync->start();
    ASSERT_TRUE(settle());
    // Had the ledger kept the stamp of the refused value, the store's record would look already
    // taken and the keymap would stay at gmail.
    EXPECT_EQ(again.settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_TRUE(again.settings->current().inboxZeroMode);
    EXPECT_TRUE(b.settings->current().inboxZeroMode);
}

TEST_F(SettingsSyncTest, ChooseWithoutAPendingChoiceDoesNothing) {
    SyncMachine& a = machine("A");
    // Once with sync off and once connected with nothing in dispute. A replacement carried out by
    // mistake would write a record for the keymap, which the last check rules out.
    a.sync->choose(SettingsSync::Choice::replaceICloud);
    a.sync->setOn(true);
    const std::size_t writes = a.cloud->writes();
    a.sync->choose(SettingsSync::Choice::replaceICloud);
    EXPECT_EQ(a.cloud->writes(), writes);
    EXPECT_FALSE(cloudRecord("keymap"));
}

TEST_F(SettingsSyncTest, APendingChoiceIsAskedAgainAfterARestart) {
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {5000, "Z"}}.propertyList());
    SyncMachine& a = machine("A");
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    a.sync->setOn(true);
    Dictionary stored;
    // Just the four values that matter here; `value` throws if one is missing, so a key that was
    // never saved fails the test.
    for (const char* key :
         {"KestrovaSyncLedger", "KestrovaKeymap", "KestrovaICloudSync", "KestrovaSyncChoosing"}) {
        stored[key] = a.defaults->value(key).value();
    }
    SyncMachine& again = machine("A", {.clockOffset = 0, .stored = stored, .available = true});
    again.sync->start();
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Choosing>(again.sync->status().value));
}

TEST_F(SettingsSyncTest, StatusFollowsTheStoreAndItsReports) {
    SyncMachine& a = machine("A");
    a.switches->signedIn = false;
    a.sync->setOn(true);
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::SignedOut{}});
    // A server change while signed out reconnects.
    a.switches->signedIn = true;
    // The record is there before the reconnect is delivered, so one settle both connects and takes
    // it.
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {5000, "Z"}}.propertyList());
    settle();
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value));
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::superhuman);

    // A report of the first sync with no keys must leave a connected machine as it is.
    a.cloud->reportInitialSync({});
    settle();
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value));

    // A write past the limits comes back as a quota report; the next server change reconnects.
    server->writeFromElsewhere("x", std::string(1'048'400, 'x'));
    settle();
    a.snippets->add();
    settle();
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::QuotaExceeded{}});
    // While over quota the service names no snippet as being in the cloud; after the reconnect it
    // names the one that got there.
    EXPECT_TRUE(a.sync->snippetIDsInCloud().empty());
    server->writeFromElsewhere("x", std::nullopt);
    settle();
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value));
    EXPECT_EQ(a.sync->snippetIDsInCloud().size(), 1u);

    a.switches->synchronizes = false;
    // The account change makes the service connect anew, and this time it finds a store that does
    // not synchronize.
    a.cloud->changeAccount();
    settle();
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Unavailable{}});
    // Unavailable waits for an account change: a server change does nothing.
    a.switches->synchronizes = true;
    server->writeFromElsewhere("keymap", SyncRecord{"none", {6000, "Z"}}.propertyList());
    settle();
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Unavailable{}});
    // An account change connects as the first time: the keymap taken before now disagrees.
    a.cloud->changeAccount();
    settle();
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Choosing{{SyncedSetting::setting(Setting::keymap)}}});

    // Each status is reported once, when it changes.
    for (std::size_t index = 1; index < a.statuses.size(); ++index) {
        EXPECT_NE(a.statuses[index], a.statuses[index - 1]);
    }
}

TEST_F(SettingsSyncTest, AChangeTheStoreCannotTakeWaitsAndGoesOutOnceItCan) {
    enum class Retry { afterTheDelay, onAChangeInTheStore };
    for (const Retry retry : {Retry::afterTheDelay, Retry::onAChangeInTheStore}) {
        SCOPED_TRACE(retry == Retry::afterTheDelay ? "after the delay" : "on a change in the store");
        server = sim::FakeCloudServer::make();
        SyncMachine& a = machine("A");
        a.sync->setOn(true);
        settle();
        const std::optional<double> synced = a.sync->lastSynced();
        // Two minutes pass, so that a failed write wrongly counted as a sync would show as a later
        // time.
        scheduler->runUntil(scheduler->now() + 120.0);

        // A full disk: neither change is written, and none is taken for a sync.
        a.switches->writable = false;
        a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
        a.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
        settle();
        EXPECT_FALSE(cloudRecord("keymap"));
        EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::QuotaExceeded{}});
        EXPECT_EQ(a.sync->lastSynced(), synced);

        a.switches->writable = true;
        if (retry == Retry::afterTheDelay) {
            // Nothing changes in the store here; the waiting changes go out through the timer
            // alone.
            scheduler->runUntil(scheduler->now() + SettingsSync::retryDelay.inSeconds());
        } else {
            // The key belongs to no setting, which shows that a change of any kind in the store is
            // enough to try again.
            server->writeFromElsewhere("other", "value");
            settle();
        }
        ASSERT_TRUE(cloudRecord("keymap"));
        // Both edits must arrive, not just the latest one.
        EXPECT_EQ(cloudRecord("keymap")->value, PropertyList("superhuman"));
        EXPECT_EQ(cloudRecord("inboxZeroMode")->value, PropertyList(true));
        EXPECT_EQ(a.sync->status(), (SyncStatus{SyncStatus::Synced{a.now()}}));
    }
}

TEST_F(SettingsSyncTest, SnippetsTheSettingsHaveNoRoomForStayInTheStoreAndAreTold) {
    // Each character of a body takes three bytes in the settings and two in the store.
    std::string body;
    // 10,000 characters make 30,000 bytes in the settings and 20,000 in the store. The 40 bodies
    // come to 1,200,000 and 800,000, so the store holds them all and the settings do not.
    for (int count = 0; count < 10'000; ++count) {
        body += "\xE6\xBC\xA2";
    }
    constexpr std::size_t inStore = 40;
    for (std::size_t index = 0; index < inStore; ++index) {
        const Snippet record =
            snippet("S" + std::to_string(1000 + index), {1000.0 + double(index), "Z"}, body);
        ASSERT_TRUE(server->writeFromElsewhere(SnippetEntry::cloudKey(record.id),
                                               SnippetEntry{record}.propertyList()));
    }
    SyncMachine& b = machine("B");
    b.sync->setOn(true);
    settle();

    const std::vector<Snippet> taken = b.snippets->library().snippets;
    EXPECT_GT(taken.size(), 0u);
    EXPECT_LT(taken.size(), inStore);
    // Counts what was saved, not what is in memory; 0 when nothing is stored or the value is no
    // array.
    auto stored = [&b] {
        const auto library = b.defaults->value("KestrovaSnippets");
        return library && library->array() ? library->array()->size() : 0;
    };
    EXPECT_EQ(stored(), taken.size());
    EXPECT_EQ(b.sync->status(), SyncStatus{SyncStatus::QuotaExceeded{}});
    // One line for the whole pass, not one for each snippet left behind.
    EXPECT_EQ(b.log->lines().size(), 1u);

    // The snippets taken can be edited again.
    b.snippets->deleteItem(taken.front().id);
    EXPECT_EQ(stored(), taken.size() - 1);
}

TEST(SettingsSyncOverAFolder, SettingsSyncPastMoreSnippetsThanTheFolderHolds) {
    TemporaryFolder folder;
    const SyncStamp elsewhere{1'700'000'000, "Z"};
    // Ids from S10000 to S11099 have the same length, so their order as text is their order as
    // numbers.
    for (int index = 0; index < 1100; ++index) {
        const Snippet record = snippet("S" + std::to_string(10'000 + index), elsewhere);
        folder.write("cloud/" + platform::DirectoryCloudStore::fileName(SnippetEntry::cloudKey(record.id)),
                     *platform::PlistConversion::xmlFromValue(SnippetEntry{record}.propertyList()));
    }
    // Queued work waits for runPending, so the test decides when the folder's reports are handled.
    const auto queue = std::make_shared<platform::ManualMainQueue>();
    const auto clock =
        std::make_shared<platform::ManualClock>(AbsoluteTime::fromSecondsSince1970(1'800'000'000), Uptime{});
    const auto log = std::make_shared<platform::CapturingSystemLog>();
    const auto defaults = std::make_shared<platform::InMemoryUserDefaults>(PropertyList::Dictionary{});
    const auto settings = SettingsStore::make(defaults, queue);
    const auto snippets = SnippetStore::make(defaults, clock, queue, [] { return "new"; });
    // The service is given a function that makes the store and not a store, so the folder is
    // opened when the service calls for it.
    const auto sync = SettingsSync::make(
        settings, defaults, clock, queue, true, snippets,
        [&] {
            // The service's own ranking of keys goes to the store, so that a setting can come
            // before snippets when there are more than it holds.
            return platform::DirectoryCloudStore::make(folder.path() / "cloud", "M", clock, queue, log,
                                                       SettingsSync::keyRank);
        },
        log);
    // Wired by hand, as no SyncMachine does it here. Without this an edit of the settings would
    // never reach the service.
    settings->setOnChange([&sync](const KestrovaSettings& record) { sync->settingsChanged(record); });
    sync->setOn(true);
    // Lets the first pass over the folder finish, so that the edit meets a store that is already
    // full.
    queue->runPending();

    // A setting new to the folder takes the place of the last snippet held.
    settings->update([](KestrovaSettings& record) { record.keymap = BaseKeymap::superhuman; });
    queue->runPending();
    std::optional<platform::CloudWrite> written;
    // The store was made for the machine "M", whose own writes lie in the folder of that name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "cloud" / "M")) {
        const auto file =
            platform::DirectoryCloudStore::keyOfWriteName(entry.path().filename().string()) == "keymap"
                ? platform::FileIO::readWhole(entry.path())
                : std::nullopt;
        // Keeps the write already found when a later file is for another key; folders are listed
        // in no fixed order.
        written = file ? platform::CloudWrite::fromFile("keymap", "M", *file) : written;
    }
    ASSERT_TRUE(written && written->value);
    EXPECT_EQ(SyncRecord::fromPropertyList(*written->value)->value, PropertyList("superhuman"));
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(sync->status().value));
}

TEST_F(SettingsSyncTest, WithoutTheStoreNothingConnects) {
    // With `available` false no store is made, so neither setOn nor start has anything to connect
    // to and the status stays Off.
    SyncMachine& a = machine("A", {.clockOffset = 0, .stored = {}, .available = false});
    a.sync->setOn(true);
    a.sync->start();
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Off{}});
    EXPECT_FALSE(a.cloud);
}

TEST_F(SettingsSyncTest, TurningOffKeepsTheStoreTheLedgerAndTheLastExchange) {
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {5000, "Z"}}.propertyList());
    SyncMachine& a = machine("A");
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    // Set before turning on. The keymaps disagree, so the service stops at its question and no
    // exchange replaces this time.
    a.defaults->setValue("KestrovaSyncLastSynced", PropertyList::Date{1000});
    a.sync->setOn(true);
    // Read after connecting and before turning off, so that the comparison shows what turning off
    // alone does.
    const auto ledger = a.defaults->value("KestrovaSyncLedger");
    const std::vector<std::string> keys = server->keys();
    a.sync->setOn(false);
    EXPECT_EQ(a.sync->status(), SyncStatus{SyncStatus::Off{}});
    // Turning off drops the open question, though the ledger and the store's keys stay.
    EXPECT_FALSE(a.defaults->value("KestrovaSyncChoosing"));
    EXPECT_EQ(a.sync->lastSynced(), 1000);
    EXPECT_EQ(a.defaults->value("KestrovaSyncLedger"), ledger);
    EXPECT_EQ(server->keys(), keys);
    EXPECT_TRUE(a.sync->snippetIDsInCloud().empty());
}

TEST_F(SettingsSyncTest, ALocalChangeWhileOffIsStampedAndOnlyTheLedgerWritten) {
    SyncMachine& a = machine("A");
    // Moves the clock, so that the stamp must come from the moment of the edit and not from the
    // start.
    scheduler->sleep(5);
    // Marks where this edit's writes begin, so that earlier ones are not counted.
    const std::size_t keysBefore = a.defaults->writtenKeys().size();
    a.edit([](KestrovaSettings& settings) { settings.replyKey = ReplyKey::replyAll; });
    const std::vector<std::string> written = a.defaults->writtenKeys();
    // The ledger comes after the setting: a stop between the two leaves a value without its stamp,
    // which the next start can make good, and not a stamp without its value.
    EXPECT_EQ(written.back(), "KestrovaSyncLedger");
    EXPECT_EQ(std::count(written.begin() + static_cast<std::ptrdiff_t>(keysBefore), written.end(),
                         "KestrovaSyncLedger"),
              1);
    const SyncLedger ledger =
        SyncLedger::fromPropertyList(a.defaults->value("KestrovaSyncLedger"), [] { return ""; });
    EXPECT_EQ(ledger.stamps.at(SyncedSetting::setting(Setting::replyKey)), a.stamp());
    EXPECT_TRUE(server->keys().empty());
}

TEST_F(SettingsSyncTest, ASettingSavedWithoutItsStampIsUploadedAtTheNextStart) {
    // Holds only what is put in by hand, so that the ledger can come from one moment and the
    // settings from a later one.
    PropertyList::Dictionary kept;
    {
        // Lives in this block alone, so that the first run is gone before the second begins.
        SyncMachine before("A", scheduler, server, {});
        before.sync->setOn(true);
        before.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
        ASSERT_TRUE(settle());
        for (const char* key : {"KestrovaICloudSync", "KestrovaSyncLedger"}) {
            kept.emplace(key, before.defaults->value(key).value());
        }
    }
    scheduler->sleep(5);
    // Another machine set Inbox Zero mode meanwhile, before this one changed it too.
    server->writeFromElsewhere("inboxZeroMode",
                               SyncRecord{false, {scheduler->wallDate(), "Z"}}.propertyList());
    scheduler->sleep(5);
    // The settings file took both changes; the program stopped before its sync service stamped them.
    kept.emplace("KestrovaKeymap", "none");
    // The ledger carried over was written for the keymap superhuman and before Inbox Zero mode was
    // touched, so the start has to find both changes from the values themselves.
    kept.emplace("KestrovaInboxZeroMode", true);
    SyncMachine& after = machine("A", {.clockOffset = 0, .stored = kept, .available = true});
    after.sync->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(cloudRecord("keymap")->value, PropertyList("none"));
    EXPECT_EQ(cloudRecord("inboxZeroMode")->value, PropertyList(true));
    EXPECT_EQ(after.settings->current().keymap, BaseKeymap::none);
    EXPECT_TRUE(after.settings->current().inboxZeroMode);
}

TEST_F(SettingsSyncTest, ChangesElsewhereWinOverStampsHeldFarAhead) {
    // Made or taken while this machine's clock ran fifty years ahead.
    const SyncStamp fast{scheduler->wallDate() + 50 * 365.25 * secondsPerDay, "A"};
    // The same stamp is on a setting in the ledger, on a snippet and on a quick file, since each
    // of the three is merged as a record of its own.
    SyncMachine& a = machine(
        "A",
        {.clockOffset = 0,
         .stored = {{"KestrovaSyncLedger",
                     Dictionary{{"mac", "A"},
                                {"stamps",
                                 Dictionary{{"keymap", Dictionary{{"at", fast.at}, {"by", fast.by}}}}}}},
                    {"KestrovaKeymap", "superhuman"},
                    {"KestrovaSnippets", PropertyList::Array{snippet("S", fast).propertyList()}},
                    {"KestrovaQuickFiles", PropertyList::Array{syncedQuickFile("Q1", fast).propertyList()}}},
         .available = true});
    SyncMachine& b = machine("B");
    a.sync->setOn(true);
    b.sync->setOn(true);
    ASSERT_TRUE(settle());
    // B must first take the stamps from far ahead, as its edits below have to outdo them.
    ASSERT_EQ(b.settings->current().keymap, BaseKeymap::superhuman);

    // One second is enough: a new edit must win over the stamp it replaces even though B's clock
    // reads fifty years less.
    scheduler->sleep(1);
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    b.snippets->setBody("S", "Changed elsewhere");
    b.moveFirstQuickFile({"Trips"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none);
    EXPECT_EQ(a.snippets->library().find("S")->body, "Changed elsewhere");
    EXPECT_EQ(a.settings->current().quickFiles.at(0).mailbox, std::vector<std::string>{"Trips"});
    // The values could also come out right if A threw its stamps away as no times at all, so the
    // log is searched for that.
    for (const std::string& line : a.log->lines()) {
        EXPECT_EQ(line.find("no time"), std::string::npos) << "a stamp ahead is still a time";
    }
}

TEST_F(SettingsSyncTest, AValueTakenFromTheStoreIsNotSentBack) {
    SyncMachine& a = machine("A");
    a.sync->setOn(true);
    // Fifty seconds ahead of the machine, so it is newer than anything held there.
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {a.now() + 50, "Z"}}.propertyList());
    // Counted before the change is delivered, so that a write caused by taking it would show.
    const std::size_t writes = a.cloud->writes();
    settle();
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_EQ(a.cloud->writes(), writes);
    // The other machine's stamp stays. A new one would make the value look like an edit made here
    // and send it round again.
    EXPECT_EQ(cloudRecord("keymap")->stamp, (SyncStamp{a.now() + 50, "Z"}));
}

TEST_F(SettingsSyncTest, AValueNoSettingsFileCanCarryIsRefused) {
    SyncMachine& a = machine("A");
    a.sync->setOn(true);
    // The length 6 is given because the text has a null character inside; read as a plain C string
    // it would end after "In". An XML property list cannot hold that character.
    server->writeFromElsewhere(
        "archiveMailbox",
        SyncRecord{PropertyList::Array{std::string("In\0box", 6)}, {a.now() + 50, "Z"}}.propertyList());
    settle();
    EXPECT_FALSE(a.settings->current().archiveMailbox);
    // A later edit must still be saved, which would fail if the refused value had got into the
    // settings.
    a.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
    EXPECT_EQ(a.defaults->value("KestrovaInboxZeroMode"), PropertyList(true));
}

TEST_F(SettingsSyncTest, AnOlderSnippetFromTheStoreIsWrittenOverOnce) {
    SyncMachine& a = machine("A");
    const Snippet local = a.snippets->add();
    a.sync->setOn(true);
    // The same snippet, stamped ten seconds before the local one, so the store's copy is the one
    // to give way.
    server->writeFromElsewhere(
        SnippetEntry::cloudKey(local.id),
        SnippetEntry{snippet(local.id, {local.stamp.at - 10, "Z"}, "Old")}.propertyList());
    const std::size_t writes = a.cloud->writes();
    settle();
    EXPECT_EQ(cloudSnippet(local.id), SnippetEntry{local});
    // Exactly one more write: the answer to the old copy, and nothing in reply to its own record
    // coming back.
    EXPECT_EQ(a.cloud->writes(), writes + 1);
}

TEST_F(SettingsSyncTest, ExpiredMarkersGoUnlessTheStoreHoldsSomethingNewerOrUnknown) {
    // One day short of the 90 days a marker is kept, so this one must still go up to the store.
    const double young = scheduler->wallDate() - 89 * secondsPerDay;
    SyncMachine& a =
        machine("A", {.clockOffset = 0,
                      .stored = {{"KestrovaSnippetDeletions",
                                  Dictionary{{"OLD", Dictionary{{"at", 1000.0}, {"by", "A"}}},
                                             {"YOUNG", Dictionary{{"at", young}, {"by", "A"}}},
                                             {"NEWER", Dictionary{{"at", 1000.0}, {"by", "A"}}},
                                             {"OLDER", Dictionary{{"at", 1000.0}, {"by", "A"}}}}}},
                      .available = true});
    // Later than the marker's 1000 and in a form of its own. It must come through unchanged, as
    // the comparison of the whole value below checks.
    server->writeFromElsewhere("snippet.NEWER", Dictionary{{"id", "NEWER"}, {"format", 2}, {"at", 2000.0}});
    // Stamped 500, before the deletion at 1000, so the marker still does its work and the store's
    // copy goes, though the marker itself has expired.
    server->writeFromElsewhere("snippet.OLDER", SnippetEntry{snippet("OLDER", {500, "Z"})}.propertyList());
    a.sync->setOn(true);
    EXPECT_FALSE(server->value("snippet.OLD"));
    EXPECT_TRUE(cloudSnippet("YOUNG")->asDeleted());
    EXPECT_EQ(server->value("snippet.NEWER"),
              PropertyList(Dictionary{{"id", "NEWER"}, {"format", 2}, {"at", 2000.0}}));
    EXPECT_FALSE(server->value("snippet.OLDER"));
    // Only YOUNG is left; OLD, NEWER and OLDER are dropped here whatever the store held for them.
    EXPECT_EQ(a.snippets->state().deletions.size(), 1u);
}

TEST_F(SettingsSyncTest, AMarkerMadeByAClockPastTheLastReadingStays) {
    // Such a clock stamps at the last reading and must age stamps from there, not from itself.
    // Twice the 90 days a marker is kept.
    const double pastTheLastReading = SyncClock::latestReading + 2 * 7'776'000.0;
    const Dictionary marker{{"at", SyncClock::latestReading}, {"by", "A"}};
    // The offset is the distance from the simulated time to the one wanted, so that the machine's
    // clock reads exactly `pastTheLastReading`.
    SyncMachine& a = machine("A", {.clockOffset = pastTheLastReading - scheduler->wallDate(),
                                   .stored = {{"KestrovaSnippetDeletions", Dictionary{{"GONE", marker}}},
                                              {"KestrovaQuickFileDeletions", Dictionary{{"Q1", marker}}}},
                                   .available = true});
    a.sync->setOn(true);
    ASSERT_TRUE(cloudSnippet("GONE"));
    EXPECT_TRUE(cloudSnippet("GONE")->asDeleted());
    EXPECT_EQ(a.snippets->state().deletions.size(), 1u);
    ASSERT_TRUE(cloudQuickFile("Q1"));
    EXPECT_TRUE(cloudQuickFile("Q1")->asDeleted());
}

TEST_F(SettingsSyncTest, ANewerShortcutInTheStoreIsNotWrittenOver) {
    SyncMachine& a = machine("A");
    a.edit([&](KestrovaSettings& settings) { settings.putQuickFile(syncedQuickFile("Q1", a.stamp())); });
    // Ten seconds newer than the local shortcut and with another mailbox, which shows whose
    // version ends up on each side.
    server->writeFromElsewhere(
        "quickFile.Q1", QuickFileEntry{syncedQuickFile("Q1", {a.now() + 10, "Z"}, "Bills")}.propertyList());
    a.sync->setOn(true);
    EXPECT_EQ(cloudQuickFile("Q1")->record()->mailbox, std::vector<std::string>{"Bills"});
    // The newer version is also taken here, within setOn itself and without settling.
    EXPECT_EQ(a.settings->current().quickFiles.at(0).mailbox, std::vector<std::string>{"Bills"});
}

TEST_F(SettingsSyncTest, AReleasedServiceAndAReleasedStoreHearNothing) {
    SyncMachine& a = machine("A");
    a.sync->setOn(true);
    const std::weak_ptr<sim::FakeCloudStore> store = a.cloud;
    // The service has to let go of its store when turned off. If it kept a reference, the reset
    // below would not be the last one and the weak pointer would stay alive.
    a.sync->setOn(false);
    a.cloud.reset();
    EXPECT_TRUE(store.expired());
    SyncMachine& b = machine("B");
    b.sync->setOn(true);
    // The handlers are cleared before the service goes, since they would otherwise lead changes to
    // one that no longer exists.
    b.settings->setOnChange(nullptr);
    b.snippets->setOnLocalChange(nullptr);
    b.sync.reset();
    // Sent when neither machine has both a service that is on and a store, so a keymap other than
    // gmail would mean that a released object still heard it.
    server->writeFromElsewhere("keymap", SyncRecord{"superhuman", {a.now() + 50, "Z"}}.propertyList());
    settle();
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::gmail);
}

} // namespace
} // namespace kestrova
