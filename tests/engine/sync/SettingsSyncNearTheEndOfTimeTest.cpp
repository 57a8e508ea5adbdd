/*
 * Runs two simulated machines, A and B, over one shared folder and checks that keymap edits still
 * reach both when A's clock, or a stamp A already holds, lies at the far end of what a stamp may
 * express. For each conflict rule of the fake file sync and each case, that state is set up before
 * sync is switched on, first on A and then on B. The machines then take turns to edit, and each
 * edit must settle on both before the next is made.
 */
#include "core/stamps/SyncClock.hpp"
#include "support/engine/FolderSyncMachines.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(SettingsSyncNearTheEndOfTime, EveryChangeAfterAClockOrARecordAtTheEndStandsOnBothMachines) {
    struct Case {
        const char* name;
        /// Where A's clock stands, when not right.
        std::optional<double> clockOfA;
        /// The stamp A holds for the keymap, when it holds one.
        std::optional<double> keymapStampOfA;
    };
    const std::vector<Case> cases{
        {"a clock at the start of the year 9999", SyncStamp::tooLate, std::nullopt},
        {"a clock past the year 10000", SyncStamp::endOfTime + 86'400, std::nullopt},
        {"a record within the last step a stamp may hold", std::nullopt,
         SyncStamp::tooLate - 1.5 * SyncClock::step},
        {"a record a step and a tenth before the year 9999", std::nullopt,
         SyncStamp::tooLate - 1.1 * SyncClock::step},
    };
    // No two neighbours are equal, so every later edit really changes the value that the edit
    // before it left on both machines.
    const std::array<BaseKeymap, 4> keymaps{BaseKeymap::superhuman, BaseKeymap::none, BaseKeymap::gmail,
                                            BaseKeymap::superhuman};
    for (const auto conflicts :
         {FakeFileSyncEngine::Conflicts::newerWins, FakeFileSyncEngine::Conflicts::skip}) {
        for (const Case& test : cases) {
            const std::string name =
                std::string(test.name) +
                (conflicts == FakeFileSyncEngine::Conflicts::skip ? ", skipping" : ", newer wins");
            TemporaryFolder folder;
            FolderSyncMachines machines(folder.path(), conflicts);
            SyncMachine& a = machines.a();
            SyncMachine& b = machines.b();
            if (test.keymapStampOfA) {
                // A is stopped while its ledger is written, so that the next start reads the
                // planted stamp.
                a.kill();
                a.defaults->setValue(
                    "KestrovaSyncLedger",
                    PropertyList::Dictionary{
                        {"mac", "A"},
                        {"stamps", PropertyList::Dictionary{
                                       {"keymap", PropertyList::Dictionary{{"at", *test.keymapStampOfA},
                                                                           {"by", "A"}}}}}});
                a.start(0);
            }
            if (test.clockOfA) {
                a.clock->setOffset(*test.clockOfA - a.now());
            }
            a.sync->setOn(true);
            ASSERT_TRUE(machines.settle()) << name;
            b.sync->setOn(true);
            ASSERT_TRUE(machines.settle()) << name;

            for (std::size_t change = 0; change < keymaps.size(); ++change) {
                // Even changes are A's and odd ones B's: at change 1 B must outdo a stamp from A,
                // and at change 2 A must outdo B's answer.
                SyncMachine& changing = change % 2 == 0 ? a : b;
                changing.edit([&](KestrovaSettings& settings) { settings.keymap = keymaps[change]; });
                ASSERT_TRUE(machines.settle()) << name;
                EXPECT_EQ(a.settings->current().keymap, keymaps[change]) << name << ", change " << change;
                EXPECT_EQ(b.settings->current().keymap, keymaps[change]) << name << ", change " << change;
            }
        }
    }
}

} // namespace
} // namespace kestrova
