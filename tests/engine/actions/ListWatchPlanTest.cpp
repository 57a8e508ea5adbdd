#include "engine/actions/ListWatchPlan.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(ListWatchPlanTest, TheListIsReadAgainWhenMailSelectsANeighbourOrInboxZeroCountsWhatIsLeft) {
    struct Case {
        Command command;
        bool inboxZeroMode;
        EffectSettings effects;
        bool removesSelection;
    };
    const std::vector<Case> cases{
        {Command::archive, false, {}, true},
        {Command::snooze, false, {}, true},
        // The Command selects its neighbour itself: only Inbox Zero mode reads the list again.
        {Command::archiveThenPrevious, false, {}, false},
        {Command::archiveThenPrevious, true, {}, true},
        // Conditional removals follow their setting.
        {Command::replyLater, false, {}, false},
        {Command::replyLater, false, {.replyLaterArchives = true}, true},
        {Command::quickFile, false, {}, false},
        {Command::quickFile, false, {.quickFileMoves = true}, true},
        {Command::quickFile, true, {.replyLaterArchives = true}, false},
        // Messages that stay never ask for a second reading.
        {Command::toggleFlag, true, {}, false},
        {Command::next, true, {}, false},
    };
    for (const Case& c : cases) {
        const ListWatchPlan plan{c.command, AfterArchive::newer, c.inboxZeroMode, c.effects};
        EXPECT_EQ(plan.removesSelection(), c.removesSelection) << rawValue(c.command);
    }
}

} // namespace
} // namespace kestrova
