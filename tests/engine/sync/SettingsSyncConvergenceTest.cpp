/*
 * Checks that several simulated machines end up with the same settings, snippets and filing
 * shortcuts when clocks disagree, processes die or records in the cloud are damaged. Each scenario
 * builds a Cloud, which owns one scheduler, one fake server and the machines that share them.
 * Edits are made on single machines, settle() lets the traffic come to rest, and then the
 * machines, the server's records and sometimes the log are compared. Whether settle() runs between
 * two edits decides if the second machine knew of the first edit, so those calls and the sleeps
 * are part of each scenario. Records from machines that are not simulated are put straight onto
 * the server.
 */
#include "core/stamps/SyncClock.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "support/engine/SyncMachines.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;

// Builds a shortcut whose creation time equals its stamp's time. Q1 is bound to key 1 and any
// other id to key 2, so Q1 and Q2 can exist side by side without sharing a key, but a third id
// would share Q2's.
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
    // Adds a machine and turns its sync on before returning, so records already on the server
    // matter from the start. The returned reference stays valid when more machines are added,
    // because the vector holds pointers and only those move. Nothing is settled here.
    SyncMachine& machine(const std::string& name, SyncMachine::Options options = {}) {
        machines_.push_back(std::make_unique<SyncMachine>(name, scheduler, server, std::move(options)));
        machines_.back()->sync->setOn(true);
        return *machines_.back();
    }
    // The qualified name is needed because this member hides the free function of the same name.
    // The result has to be checked, since comparing machines that have not come to rest proves
    // nothing.
    bool settle() { return kestrova::settle(*scheduler, *server); }
    // Gives nullopt both when the key is missing and when its value cannot be read as a snippet
    // entry.
    std::optional<SnippetEntry> cloudSnippet(const std::string& id) const {
        const auto value = server->value(SnippetEntry::cloudKey(id));
        return value ? SnippetEntry::fromPropertyList(*value) : std::nullopt;
    }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<sim::FakeCloudServer> server = sim::FakeCloudServer::make();

private:
    // Declared after the scheduler and the server, so the machines are destroyed before the Cloud
    // lets go of either.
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
        // A picks superhuman and B picks none whichever goes first, so the final keymap tells
        // whose edit won.
        first.edit([&](KestrovaSettings& settings) {
            settings.keymap = &first == &a ? BaseKeymap::superhuman : BaseKeymap::none;
        });
        // There is no settle() between the edits, so the second machine does not know of the
        // first. With A last, B stamps at T and A at T + 1 - 100, which is T - 99, and B's stamp
        // stays the greater although its edit came earlier.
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
    // Checked before settling as well as after. If A's edit of its own snippet also sent up A's
    // old copy of the shared one, B's newer record would be lost at this point, and a check made
    // only at the end could miss it.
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
    // B has not heard of the deletion, so it still holds the snippet and can rename it. The rename
    // is stamped five seconds after the deletion marker and therefore outranks it.
    cloud.scheduler->sleep(5);
    b.snippets->rename(id, "Still here");
    ASSERT_TRUE(cloud.settle());
    for (SyncMachine* machine : {&a, &b}) {
        ASSERT_TRUE(machine->snippets->library().find(id)) << machine->name;
        EXPECT_EQ(machine->snippets->library().find(id)->name, "Still here") << machine->name;
        // The marker has to go as well as the snippet come back, or a machine would hold the same
        // id as both present and deleted.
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
    // Each machine now changes the shortcut that the other one made. Both changes survive only if
    // shortcuts are merged by id: taking either machine's list as a whole would bring Q1 back or
    // undo the move of Q2 to Trips.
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
    // An hour and fifty years are both tried, because even a stamp absurdly far ahead is still a
    // valid time that has to be accepted and then outranked.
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
        // Confirms that the far record was taken before anything is changed. Otherwise the change
        // below would win without having had anything to beat.
        ASSERT_EQ(b.settings->current().keymap, BaseKeymap::superhuman) << ahead;

        cloud.scheduler->sleep(1);
        // By A's clock these three changes would be stamped almost the full lead before the
        // records they replace, and would lose. They win only if a change is stamped later than
        // the record it was made on top of, whatever the clock says.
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
        for (const std::string& line : b.log->lines()) {
            EXPECT_EQ(line.find("no time"), std::string::npos) << ahead << ": a stamp ahead is still a time";
        }
    }
}

TEST(SettingsSyncConvergence, ReplaceICloudStandsAgainstARecordStampedAhead) {
    for (const double ahead : {300.0, 365.25 * 86'400}) {
        Cloud cloud;
        SyncMachine& fast = cloud.machine("B", {.clockOffset = ahead, .stored = {}, .available = true});
        fast.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
        ASSERT_TRUE(cloud.settle()) << ahead;
        // This machine joins after the cloud already holds superhuman and brings a stored keymap
        // of none. Neither side may silently win, so turning sync on leaves it waiting for a
        // choice, which the next check confirms without settling first.
        SyncMachine& a =
            cloud.machine("A", {.clockOffset = 0, .stored = {{"KestrovaKeymap", "none"}}, .available = true});
        ASSERT_TRUE(std::holds_alternative<SyncStatus::Choosing>(a.sync->status().value)) << ahead;

        // The local values have to be stamped past the records they replace. Stamped with A's
        // plain clock they would be 300 seconds or a year too old, and the next pass would bring
        // superhuman back.
        a.sync->choose(SettingsSync::Choice::replaceICloud);
        ASSERT_TRUE(cloud.settle()) << ahead;
        EXPECT_EQ(a.settings->current().keymap, BaseKeymap::none) << ahead;
        EXPECT_EQ(fast.settings->current().keymap, BaseKeymap::none) << ahead;
    }
}

TEST(SettingsSyncConvergence, ARecordStampedADayOrMoreAheadIsToldOncePerMachine) {
    constexpr double day = 86'400;
    Cloud cloud;
    SyncMachine& a = cloud.machine("A");
    // Each changes items of its own, so that no change is stamped after another machine's.
    SyncMachine& twoDays = cloud.machine("B", {.clockOffset = 2 * day, .stored = {}, .available = true});
    SyncMachine& aYear = cloud.machine("C", {.clockOffset = 365.25 * day, .stored = {}, .available = true});
    SyncMachine& anHour = cloud.machine("D", {.clockOffset = 3600, .stored = {}, .available = true});
    ASSERT_TRUE(cloud.settle());
    // The second round flips each setting and adds another snippet, so A sees several records
    // stamped ahead from the same machine and has the chance to repeat itself.
    for (const bool on : {true, false}) {
        twoDays.edit([&](KestrovaSettings& settings) { settings.inboxZeroMode = on; });
        aYear.edit([&](KestrovaSettings& settings) { settings.showsPrefixHUD = !on; });
        anHour.edit([&](KestrovaSettings& settings) { settings.replyLaterArchives = on; });
        for (SyncMachine* machine : {&twoDays, &aYear, &anHour}) {
            machine->snippets->add();
        }
        ASSERT_TRUE(cloud.settle()) << on;
    }

    const std::vector<std::string> lines = a.log->lines();
    // Exactly two lines in all: one for B, which is two days ahead, and one for C, a year ahead. D
    // is a single hour ahead, below the day that is worth telling.
    EXPECT_EQ(lines.size(), 2u) << fmt::format("{}", fmt::join(lines, "\n"));
    for (const auto& told : std::map<std::string, long>{{"B", 1}, {"C", 1}, {"D", 0}}) {
        const std::string phrase = fmt::format("by \"{}\", more than a day ahead", told.first);
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(phrase) != std::string::npos; }),
            told.second)
            << told.first;
    }
    const SyncStatus status = a.sync->status();
    ASSERT_TRUE(std::holds_alternative<SyncStatus::Synced>(status.value));
    EXPECT_TRUE(std::get<SyncStatus::Synced>(status.value).clockAhead);
    // D's own lead of an hour does not hide the others: B is still 47 hours ahead of it, and C
    // about a year.
    EXPECT_TRUE(std::get<SyncStatus::Synced>(anHour.sync->status().value).clockAhead)
        << "two machines are more than a day ahead of it";
}

/// One synced kind as a person changes it, on whichever machine.
struct SyncedKind {
    const char* name;
    /// The item's key in the store.
    std::string key;
    /// Makes the item on the first machine, so that both hold it.
    std::function<void(SyncMachine&)> make;
    // Takes the new value as text, so that one test body can drive all kinds. The text must also
    // be a valid keymap name whenever the kind is the setting.
    std::function<void(SyncMachine&, const std::string&)> change;
    std::function<std::string(SyncMachine&)> read;
};

// The snippet kind relies on the id A-1, so make has to run on the machine named A before that
// machine adds any other snippet. A reader that finds no item returns "(none)" instead of failing,
// which then shows up as a plain mismatch in the test.
std::vector<SyncedKind> syncedKinds() {
    return {
        {"a setting", "keymap", [](SyncMachine&) {},
         [](SyncMachine& machine, const std::string& value) {
             machine.edit([&](KestrovaSettings& settings) {
                 // The value() call throws for text that names no keymap. Tests that run the same
                 // values through every kind therefore use keymap names such as superhuman and
                 // none, even for bodies and mailboxes.
                 settings.keymap = fromRawValue<BaseKeymap>(value).value();
             });
         },
         [](SyncMachine& machine) { return std::string(rawValue(machine.settings->current().keymap)); }},
        {"a snippet", SnippetEntry::cloudKey("A-1"),
         [](SyncMachine& machine) { machine.snippets->rename(machine.snippets->add().id, "Hi"); },
         [](SyncMachine& machine, const std::string& value) { machine.snippets->setBody("A-1", value); },
         [](SyncMachine& machine) {
             const Snippet* snippet = machine.snippets->library().find("A-1");
             return snippet ? snippet->body : std::string("(none)");
         }},
        {"a filing shortcut", QuickFileEntry::cloudKey("Q1"),
         [](SyncMachine& machine) {
             machine.edit([&](KestrovaSettings& settings) {
                 settings.putQuickFile(shortcut("Q1", machine.stamp(), "Receipts"));
             });
         },
         [](SyncMachine& machine, const std::string& value) { machine.moveFirstQuickFile({value}); },
         [](SyncMachine& machine) {
             const auto quickFiles = machine.settings->current().quickFiles;
             return quickFiles.empty() ? std::string("(none)") : quickFiles.front().mailbox.front();
         }},
    };
}

TEST(SettingsSyncConvergence, AChangeMadeAfterSeeingAFastMachinesChangeWinsOnBothMachines) {
    constexpr double year = 365.25 * 86'400;
    // A's clock runs a year ahead; A changes the item, B takes it, and then the person changes it
    // on B.
    struct Scenario {
        const char* name;
        // Runs once both machines hold the fast machine's value and before the other one edits.
        // The hook below runs right after that edit, before the final settle.
        std::function<void(Cloud&, SyncMachine& fast, SyncMachine& other)> beforeTheChange;
        std::function<void(Cloud&, SyncMachine& fast, SyncMachine& other)> afterTheChange;
    };
    const std::vector<Scenario> scenarios{
        {"the fast machine running while the other edits", [](Cloud&, SyncMachine&, SyncMachine&) {},
         [](Cloud&, SyncMachine&, SyncMachine&) {}},
        {"the fast machine off while the other edits, then started with its clock right",
         [](Cloud&, SyncMachine& fast, SyncMachine&) { fast.kill(); },
         [](Cloud& cloud, SyncMachine& fast, SyncMachine&) {
             // Lets the other machine's change reach the server while the fast one is still down.
             // A failed assertion in here leaves just this lambda, and the test body carries on
             // after it.
             ASSERT_TRUE(cloud.settle());
             cloud.scheduler->sleep(60);
             // The argument is the clock offset, so the machine comes back with the right time. It
             // still holds a value stamped a year ahead and must give that up for the other
             // machine's change.
             fast.start(0);
         }},
        {"a restart between the far record's arrival and the change",
         [](Cloud&, SyncMachine&, SyncMachine& other) {
             // The restart discards what was held in memory. To stamp its change past the far
             // record, the machine has to find that record's stamp again in what was stored.
             other.kill();
             other.start(0);
         },
         [](Cloud&, SyncMachine&, SyncMachine&) {}},
    };
    const std::map<std::string, std::pair<std::string, std::string>> values{
        {"a setting", {"superhuman", "none"}},
        {"a snippet", {"From the fast machine", "From the other"}},
        {"a filing shortcut", {"Fast", "Other"}},
    };
    for (const Scenario& scenario : scenarios) {
        for (const SyncedKind& kind : syncedKinds()) {
            const std::string name = fmt::format("{}, {}", scenario.name, kind.name);
            // Looks the pair up by the kind's name and throws if there is none, so a kind added to
            // syncedKinds() needs an entry in this map too.
            const auto& [fastValue, otherValue] = values.at(kind.name);
            Cloud cloud;
            SyncMachine& fast = cloud.machine("A", {.clockOffset = year, .stored = {}, .available = true});
            SyncMachine& other = cloud.machine("B");
            kind.make(fast);
            ASSERT_TRUE(cloud.settle()) << name;
            kind.change(fast, fastValue);
            ASSERT_TRUE(cloud.settle()) << name;
            ASSERT_EQ(kind.read(other), fastValue) << name;

            cloud.scheduler->sleep(60);
            scenario.beforeTheChange(cloud, fast, other);
            ASSERT_TRUE(cloud.settle()) << name;
            cloud.scheduler->sleep(60);
            kind.change(other, otherValue);
            scenario.afterTheChange(cloud, fast, other);
            ASSERT_TRUE(cloud.settle()) << name;
            EXPECT_EQ(kind.read(other), otherValue) << name;
            EXPECT_EQ(kind.read(fast), otherValue) << name;
        }
    }
}

TEST(SettingsSyncConvergence, ALocalChangeWritesOverARecordWithNoTimeAndTellsItOnce) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Returns a function that swaps the time in an otherwise intact record, so the stamp is the
    // single thing wrong with it. The value is captured by copy because the returned function
    // outlives this call.
    const auto withStamp = [](PropertyList at) {
        return [at](Dictionary record) {
            record.insert_or_assign("at", at);
            return PropertyList(std::move(record));
        };
    };
    // The number in the last step is refused because nothing could follow it: one step later is
    // endOfTime itself, which does not count as a time. The string, the date and the boolean show
    // that the type must be a number, even where the content looks like a plausible time.
    const std::vector<std::pair<std::string, std::function<PropertyList(Dictionary)>>> damages{
        {"before 1970", withStamp(-1.0)},
        {"not a number", withStamp(nan)},
        {"in the last step", withStamp(SyncStamp::endOfTime - SyncClock::step)},
        {"a string", withStamp("1800000000")},
        {"a date", withStamp(PropertyList::Date{1'800'000'000})},
        {"a boolean", withStamp(true)},
        {"no by",
         [](Dictionary record) {
             record.erase("by");
             return PropertyList(std::move(record));
         }},
        {"a bare value", [](const Dictionary&) { return PropertyList("superhuman"); }},
    };
    for (const auto& [damage, damaged] : damages) {
        for (const SyncedKind& kind : syncedKinds()) {
            const std::string name = fmt::format("{}, {}", damage, kind.name);
            Cloud cloud;
            SyncMachine& a = cloud.machine("A");
            kind.make(a);
            kind.change(a, "superhuman");
            ASSERT_TRUE(cloud.settle()) << name;
            // The damaged record is derived from the one the machine itself uploaded, under the
            // same key, so its other fields are genuine.
            cloud.server->writeFromElsewhere(kind.key,
                                             damaged(*cloud.server->value(kind.key).value().dictionary()));
            ASSERT_TRUE(cloud.settle()) << name;
            // Taken after the damage has been noticed, so the line telling of it is already
            // counted. From here on the log must not grow at all.
            const std::size_t linesBefore = a.log->lines().size();
            // More passes over the same record tell nothing new.
            a.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = !settings.inboxZeroMode; });
            ASSERT_TRUE(cloud.settle()) << name;

            cloud.scheduler->sleep(1);
            kind.change(a, "none");
            ASSERT_TRUE(cloud.settle()) << name;
            // The new machine has no copy of its own, so what it reads must come from the cloud.
            // That proves the damaged record was really replaced, which reading A alone would not.
            SyncMachine& joining = cloud.machine("B");
            ASSERT_TRUE(cloud.settle()) << name;
            EXPECT_EQ(kind.read(joining), "none") << name;
            EXPECT_EQ(kind.read(a), "none") << name;
            const std::vector<std::string> lines = a.log->lines();
            EXPECT_EQ(lines.size(), linesBefore) << name << "\n" << fmt::format("{}", fmt::join(lines, "\n"));
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) {
                                        return line.find(fmt::format("\"{}\"", kind.key)) !=
                                               std::string::npos;
                                    }),
                      1)
                << name << "\n"
                << fmt::format("{}", fmt::join(lines, "\n"));
        }
    }
}

TEST(SettingsSyncConvergence, ARecordNoMachineCanReadIsWrittenOverByTheMachineThatHearsOfIt) {
    Cloud cloud;
    SyncMachine& a = cloud.machine("A");
    SyncMachine& b = cloud.machine("B");
    ASSERT_TRUE(cloud.settle());
    // A's change is replaced by a record no machine can read before B takes it.
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    // No settle() comes before this, so B has not received A's change. The bare string names the
    // same keymap but carries no stamp, so B can end on superhuman only through a record that A
    // writes again.
    cloud.server->writeFromElsewhere("keymap", PropertyList("superhuman"));
    ASSERT_TRUE(cloud.settle());
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::superhuman);
    // The author of the stamp shows that a proper record from A stands where the bare string was.
    EXPECT_EQ(SyncRecord::fromPropertyList(cloud.server->value("keymap").value())->stamp.by, "A");
}

TEST(SettingsSyncConvergence, AChangeSavedButNotStampedBeforeAKillKeepsItsOwnDate) {
    constexpr double hour = 3600;
    // The two orders rule out opposite shortcuts. If A saves at T, B edits at T + 1 h and A
    // restarts at T + 2 h, dating the found change by the restart would wrongly beat B. If B edits
    // at T and A saves at T + 1 h, discarding the found change would wrongly lose it.
    for (const bool killedFirst : {true, false}) {
        Cloud cloud;
        SyncMachine& a = cloud.machine("A");
        SyncMachine& b = cloud.machine("B");
        ASSERT_TRUE(cloud.settle());
        const auto setKeymap = [](BaseKeymap keymap) {
            return [keymap](KestrovaSettings& settings) { settings.keymap = keymap; };
        };
        if (killedFirst) {
            a.killAfterSaving(setKeymap(BaseKeymap::superhuman));
            cloud.scheduler->sleep(hour);
            b.edit(setKeymap(BaseKeymap::none));
        } else {
            b.edit(setKeymap(BaseKeymap::none));
            ASSERT_TRUE(cloud.settle());
            cloud.scheduler->sleep(hour);
            // The value reaches storage but the process ends before the change is stamped, so the
            // restarted machine has to work out by itself that there was a change and when it was
            // made.
            a.killAfterSaving(setKeymap(BaseKeymap::superhuman));
        }
        ASSERT_TRUE(cloud.settle()) << killedFirst;
        cloud.scheduler->sleep(hour);
        a.start(0);
        ASSERT_TRUE(cloud.settle()) << killedFirst;
        const BaseKeymap last = killedFirst ? BaseKeymap::none : BaseKeymap::superhuman;
        EXPECT_EQ(a.settings->current().keymap, last) << killedFirst;
        EXPECT_EQ(b.settings->current().keymap, last) << killedFirst;
    }
}

TEST(SettingsSyncConvergence, AValueTakenJustBeforeAKillStaysTheOtherMachinesChange) {
    // A's clock runs a year ahead. A takes B's keymap and is killed right after the write that takes
    // it; B's change made while A was down still wins once A starts again.
    constexpr double year = 365.25 * 86'400;
    const auto setKeymap = [](BaseKeymap keymap) {
        return [keymap](KestrovaSettings& settings) { settings.keymap = keymap; };
    };
    Cloud cloud;
    SyncMachine& a = cloud.machine("A", {.clockOffset = year, .stored = {}, .available = true});
    SyncMachine& b = cloud.machine("B");
    ASSERT_TRUE(cloud.settle());
    // Allows one more write, the one that stores B's value, and cuts off any that would follow, as
    // a kill at that moment would.
    a.storage->writesLeft = 1;
    b.edit(setKeymap(BaseKeymap::superhuman));
    ASSERT_TRUE(cloud.settle());
    // Makes sure that the single permitted write was the one carrying the keymap; otherwise the
    // scenario would not test what it sets out to.
    ASSERT_EQ(a.defaults->value("KestrovaKeymap"), PropertyList("superhuman"));
    a.kill();
    a.storage->writesLeft.reset();
    cloud.scheduler->sleep(3600);
    b.edit(setKeymap(BaseKeymap::gmail));
    ASSERT_TRUE(cloud.settle());
    // Restarted with the same fast clock. If A took the stored superhuman for a change of its own,
    // it would date it about a year ahead and beat the gmail that B chose in the meantime.
    a.start(year);
    ASSERT_TRUE(cloud.settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::gmail);
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::gmail);
    EXPECT_EQ(SyncRecord::fromPropertyList(cloud.server->value("keymap").value())->stamp.by, "B");
}

TEST(SettingsSyncConvergence, ARecordStampedWithNoTimeIsLeftAloneAndToldOnce) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers a time below the range, one that is no number, the end of the range itself and one
    // far beyond it.
    for (const double at : {-1.0, nan, SyncStamp::endOfTime, 1e300}) {
        Cloud cloud;
        SyncMachine& b = cloud.machine("B");
        ASSERT_TRUE(cloud.settle());
        const Snippet snippet{
            .id = "S", .name = "Hi", .subject = "", .body = "Hi", .created = 1, .stamp = {1, "Z"}};
        // Each of the three records is first built with a valid stamp and then has its time
        // replaced, so nothing else about it could be the reason for its being refused.
        Dictionary snippetRecord = *SnippetEntry{snippet}.propertyList().dictionary();
        snippetRecord.insert_or_assign("at", at);
        Dictionary quickFileRecord =
            *QuickFileEntry{shortcut("Q1", {1, "Z"}, "Receipts")}.propertyList().dictionary();
        quickFileRecord.insert_or_assign("at", at);
        Dictionary keymapRecord = *SyncRecord{"superhuman", {1, "Z"}}.propertyList().dictionary();
        keymapRecord.insert_or_assign("at", at);
        cloud.server->writeFromElsewhere("keymap", keymapRecord);
        cloud.server->writeFromElsewhere(SnippetEntry::cloudKey("S"), snippetRecord);
        cloud.server->writeFromElsewhere(QuickFileEntry::cloudKey("Q1"), quickFileRecord);
        ASSERT_TRUE(cloud.settle()) << at;
        // More passes over the same records.
        b.snippets->add();
        b.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
        ASSERT_TRUE(cloud.settle()) << at;

        // B has not chosen a keymap in this scenario, so gmail is simply what it started with, and
        // superhuman here would mean the record had been taken.
        EXPECT_EQ(b.settings->current().keymap, BaseKeymap::gmail) << at;
        EXPECT_FALSE(b.snippets->library().find("S")) << at;
        EXPECT_TRUE(b.settings->current().quickFiles.empty()) << at;
        const std::vector<std::string> lines = b.log->lines();
        // One line for each refused record and nothing else. The loop below then checks that each
        // line names a different key, so three lines about the same record would not pass.
        ASSERT_EQ(lines.size(), 3u) << at << "\n" << fmt::format("{}", fmt::join(lines, "\n"));
        for (const std::string key : {"keymap", "snippet.S", "quickFile.Q1"}) {
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) {
                                        return line.find(fmt::format("\"{}\"", key)) != std::string::npos;
                                    }),
                      1)
                << at << " " << key;
        }
    }
}

} // namespace
} // namespace kestrova
