/*
 * Checks how the id under which a machine syncs is made, kept and replaced. The id lives in a
 * ledger in the user defaults: `macID` reads it or makes it on empty defaults, and `bindToMachine`
 * ties it to a machine and user, making a new one when the settings turn out to come from
 * elsewhere. The first tests use defaults in memory alone. The later ones run two simulated
 * machines over a synced folder, where binding has to come before the sync starts, or two machines
 * would write under one id.
 */
#include "engine/identity/MacIdentity.hpp"

#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "sim/system/FakeMachineUser.hpp"
#include "support/engine/FolderSyncMachines.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;
using platform::InMemoryUserDefaults;

TEST(MacIdentity, EmptyDefaultsGetALedgerWhoseIdStays) {
    InMemoryUserDefaults defaults;
    const std::string id = MacIdentity::macID(defaults);
    // The form of a random (version 4) UUID in capitals: the third group starts with 4 and the
    // fourth with 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    EXPECT_EQ(defaults.value("KestrovaSyncLedger"),
              PropertyList(Dictionary{{"mac", id}, {"stamps", Dictionary{}}}));
    EXPECT_EQ(MacIdentity::macID(defaults), id);
    // The second read found the ledger that the first one wrote, so one write covers both.
    EXPECT_EQ(defaults.writeCount(), 1u);
}

// A ledger that is there but lacks a usable id is left as it was, since writing over it could
// destroy data that this code merely failed to understand.
TEST(MacIdentity, AStoredLedgerIsReadAndNeverWritten) {
    struct Case {
        const char* name;
        PropertyList stored;
        bool keepsItsId;
    };
    const std::vector<Case> cases{
        {"a ledger", Dictionary{{"mac", "M1"}, {"stamps", Dictionary{}}}, true},
        {"a ledger without a Mac id", Dictionary{{"stamps", Dictionary{}}}, false},
        {"no dictionary", PropertyList("M1"), false},
    };
    for (const Case& test : cases) {
        InMemoryUserDefaults defaults({{"KestrovaSyncLedger", test.stored}});
        const std::string first = MacIdentity::macID(defaults);
        EXPECT_EQ(first == "M1", test.keepsItsId) << test.name;
        // Without a stored id the two calls give two different ids, because the one made up for
        // the first call is not kept anywhere.
        EXPECT_EQ(MacIdentity::macID(defaults) == first, test.keepsItsId) << test.name;
        EXPECT_EQ(defaults.writeCount(), 0u) << test.name;
        EXPECT_EQ(defaults.value("KestrovaSyncLedger"), test.stored) << test.name;
    }
}

TEST(MacIdentity, StampsCountSecondsSince1970) {
    InMemoryUserDefaults defaults({{"KestrovaSyncLedger", Dictionary{{"mac", "M1"}}}});
    // The time passes through unchanged and the author is the ledger's id. This ledger has no
    // "stamps" entry, and none is needed.
    EXPECT_EQ(MacIdentity::stamp(nullptr, 1'700'000'000, defaults), (SyncStamp{1'700'000'000, "M1"}));
}

TEST(MacIdentity, AnIdMadeForAnotherMachineOrUserIsMadeAnewAndToldOnce) {
    const sim::FakeMachineUser madeFor("0123456789abcdef0123456789abcdef", 1000);
    // This stamp was made under "M1" and must survive unchanged, even where the id itself is
    // replaced.
    const PropertyList::Dictionary stamps{{"keymap", Dictionary{{"at", 5.0}, {"by", "M1"}}}};
    struct Case {
        const char* name;
        sim::FakeMachineUser startedOn;
        // Whether the id was tied to `madeFor` before the settings were copied. Without that there
        // is nothing to compare the new machine with.
        bool tiedBefore;
        bool keepsItsId;
    };
    // A new id needs an earlier tie and a machine or user that differs from it. A machine without
    // an id keeps "M1" even though its user is 1001 and not 1000, since it cannot be told from the
    // old one. An untied id is taken over by the machine that first binds it.
    const std::vector<Case> cases{
        {"the same machine and user", madeFor, true, true},
        {"another machine", {"fedcba9876543210fedcba9876543210", 1000}, true, false},
        {"another user", {madeFor.machine, 1001}, true, false},
        {"a machine without an id", {std::nullopt, 1001}, true, true},
        {"an id tied to nothing yet", {"fedcba9876543210fedcba9876543210", 1000}, false, true},
    };
    for (const Case& test : cases) {
        InMemoryUserDefaults made({{"KestrovaSyncLedger", Dictionary{{"mac", "M1"}, {"stamps", stamps}}}});
        // One log takes the lines of the first binding and of both later starts, so the count
        // below also shows that the first binding said nothing.
        platform::CapturingSystemLog log;
        if (test.tiedBefore) {
            MacIdentity::bindToMachine(made, madeFor, log, std::nullopt);
        }
        // The settings file as a copy or a restored backup brings it.
        InMemoryUserDefaults copied({{"KestrovaSyncLedger", *made.value("KestrovaSyncLedger")}});
        // The tie is stored under a key of its own, which is missing where the id was not bound
        // before.
        if (const auto machine = made.value("KestrovaSyncMachine")) {
            copied.setValue("KestrovaSyncMachine", *machine);
        }
        // Started twice: the first start replaces a foreign id and ties the new one, and the
        // second must then find nothing to change or tell.
        for (int start = 0; start < 2; ++start) {
            MacIdentity::bindToMachine(copied, test.startedOn, log, std::filesystem::path("/cloud"));
        }
        const std::string id = MacIdentity::macID(copied);
        EXPECT_EQ(id == "M1", test.keepsItsId) << test.name;
        const std::optional<PropertyList> ledger = copied.value("KestrovaSyncLedger");
        EXPECT_EQ(*ledger->find("stamps"), PropertyList(stamps)) << test.name;
        // One line for a replaced id, not two, although there were two starts.
        ASSERT_EQ(log.lines().size(), test.keepsItsId ? 0u : 1u) << test.name;
        // The former id's folder may be the other machine's still: the line names it and when it may go.
        if (!test.keepsItsId) {
            EXPECT_NE(log.lines()[0].find("/cloud/M1, is left as it is"), std::string::npos)
                << log.lines()[0];
        }
        // Tied to where it runs now, so that the next start keeps it.
        if (test.startedOn.machine) {
            MacIdentity::bindToMachine(copied, test.startedOn, log, std::nullopt);
            EXPECT_EQ(MacIdentity::macID(copied), id) << test.name;
        }
    }
}

TEST(MacIdentity, AFirstStartMakesTheIdAndTiesItToThisMachine) {
    InMemoryUserDefaults defaults;
    platform::CapturingSystemLog log;
    MacIdentity::bindToMachine(defaults, sim::FakeMachineUser("0123456789abcdef0123456789abcdef", 1000), log,
                               std::nullopt);
    const std::string id = MacIdentity::macID(defaults);
    // Shows that the first call tied the id as well as making it: an id left untied would have
    // been adopted here and stayed the same.
    MacIdentity::bindToMachine(defaults, sim::FakeMachineUser("fedcba9876543210fedcba9876543210", 1000), log,
                               std::nullopt);
    EXPECT_NE(MacIdentity::macID(defaults), id);
}

/// Two machines over one folder carried by a skipping engine, each on a machine and user of its own.
class MacIdentityOverFolders : public ::testing::Test {
protected:
    /// Stops `machine` and starts it as the program starts, its id bound to `user` first.
    void restart(SyncMachine& machine, const sim::FakeMachineUser& user) {
        // Stopped first, so that the id is settled before the sync starts and no work goes on
        // under the old one.
        machine.kill();
        // Picks the machine's own folder by address: `a` has tree 0 and anything else counts as
        // `b`, so pass one of the two references and not a copy.
        MacIdentity::bindToMachine(*machine.defaults, user, *machine.log,
                                   machines.tree(&machine == &a ? 0 : 1));
        machine.start(0);
    }

    // The order counts: the folder must exist before the machines that work in it, and the
    // machines before the references to them.
    TemporaryFolder folder;
    FolderSyncMachines machines{folder.path(), FakeFileSyncEngine::Conflicts::skip};
    SyncMachine& a = machines.a();
    SyncMachine& b = machines.b();
    // Both use user 1000, so the machine id alone tells the two apart.
    const sim::FakeMachineUser machineA{"0123456789abcdef0123456789abcdef", 1000};
    const sim::FakeMachineUser machineB{"fedcba9876543210fedcba9876543210", 1000};
};

TEST_F(MacIdentityOverFolders, AMachineStartedFromACopyOfAnothersSettingsSyncsBothWaysUnderASkippingEngine) {
    // Ties A's id to its machine before the copy is made, so that the copy brings the tie along
    // and B can notice that it does not fit.
    restart(a, machineA);
    a.sync->setOn(true);
    a.edit([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
    ASSERT_TRUE(machines.settle());

    // B's home folder is a copy of A's.
    b.kill();
    // The keys of both machines are needed: A's to be copied, and B's so that values A does not
    // have are removed. The ledger is added by name so that it is copied in any case; a key listed
    // twice is merely copied twice.
    std::vector<std::string> keys = b.defaults->writtenKeys();
    const std::vector<std::string> ofA = a.defaults->writtenKeys();
    keys.insert(keys.end(), ofA.begin(), ofA.end());
    keys.push_back("KestrovaSyncLedger");
    for (const std::string& key : keys) {
        if (const auto value = a.defaults->value(key)) {
            b.defaults->setValue(key, *value);
        } else {
            b.defaults->removeValue(key);
        }
    }
    // Done while B is stopped. The copied tie names the other machine, so B gets a new id before
    // it writes anything to the folder.
    MacIdentity::bindToMachine(*b.defaults, machineB, *b.log, std::nullopt);
    b.start(0);
    ASSERT_TRUE(machines.settle());
    EXPECT_NE(MacIdentity::macID(*b.defaults), MacIdentity::macID(*a.defaults));

    // Changes made at once would be one file changed on both sides, had the two one id.
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    ASSERT_TRUE(machines.settle());
    // Which of the two edits wins is left open; what counts is that both machines end with the
    // same keymap.
    EXPECT_EQ(a.settings->current().keymap, b.settings->current().keymap);
    // One edit from each side in turn, as a sync that had got stuck in one direction would pass
    // the check above.
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::gmail; });
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::gmail);
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(a.settings->current().keymap, BaseKeymap::superhuman);
    // With ids of their own the machines write separate files. Under an engine that skips
    // conflicts, a file written by both would stop being carried.
    EXPECT_EQ(machines.engine.writtenByBoth(), std::vector<std::string>{});
    EXPECT_TRUE(machines.engine.conflicted().empty());
}

TEST_F(MacIdentityOverFolders, MachinesThatSharedAnUntiedIdEachMakeOneAnewOnceTheStoreTellsIt) {
    // An id made by a version that tied it to nothing, on both: each start ties it to its machine.
    for (SyncMachine* machine : {&a, &b}) {
        // The same id on both machines and no tie stored, so neither binding can see that the id
        // is shared.
        machine->defaults->setValue(
            "KestrovaSyncLedger",
            Dictionary{{"mac", "M"}, {"stamps", Dictionary{}}, {"values", Dictionary{}}});
    }
    restart(a, machineA);
    restart(b, machineB);
    // The first start takes the untied id over, and both machines go on under "M" for now.
    ASSERT_EQ(MacIdentity::macID(*a.defaults), "M");
    ASSERT_EQ(MacIdentity::macID(*b.defaults), "M");
    a.sync->setOn(true);
    b.sync->setOn(true);
    // Both machines now write under "M", one after the other, which leaves the signs in the store
    // that the id is shared.
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    ASSERT_TRUE(machines.settle());
    b.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::none; });
    ASSERT_TRUE(machines.settle());

    // The tie fits this machine, so binding by itself has no reason to change the id; what was
    // found in the store is what makes this start replace it.
    restart(a, machineA);
    // B may still sync under the id: its folder is named for when it may go, and left.
    const std::vector<std::string> told = a.log->lines();
    // Counts the matching lines instead of the whole log, as a running machine may log other
    // things too.
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [&](const std::string& line) {
                                return line.find((machines.tree(0) / "M").string() + ", is left as it is") !=
                                       std::string::npos;
                            }),
              1)
        << fmt::format("{}", fmt::join(told, "\n"));
    // B gives the id up as well, although A has already left it: neither can know that the other
    // one did.
    restart(b, machineB);
    EXPECT_NE(MacIdentity::macID(*a.defaults), "M");
    EXPECT_NE(MacIdentity::macID(*b.defaults), "M");
    EXPECT_NE(MacIdentity::macID(*a.defaults), MacIdentity::macID(*b.defaults));
    // Made anew once, not at every start.
    const std::string id = MacIdentity::macID(*b.defaults);
    restart(b, machineB);
    EXPECT_EQ(MacIdentity::macID(*b.defaults), id);
    // A last edit shows that syncing still works after both ids have changed.
    a.edit([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::gmail; });
    ASSERT_TRUE(machines.settle());
    EXPECT_EQ(b.settings->current().keymap, BaseKeymap::gmail);
}

} // namespace
} // namespace kestrova
