/*
 * Checks what happens around a command on the message list: a reading taken before it, the command
 * itself, and a follow-up that may correct the selection and gathers facts for a toast. `carryOut`
 * runs these three in order, and the reading must come first because the command changes the list
 * it describes. Tests then look at the returned facts, at the selection and at which Accessibility
 * calls the follow-up made.
 */
#include "engine/actions/ListWatchPlan.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/mail/ListWatch.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using sim::FakeAXCallKind;
using sim::MailScenario;
namespace ids = MailMenuIdentifier;

const std::string watchedNewest = "<plan-3@home.example>";
const std::string club = "<news@club.example>";
const std::string plan2 = "<plan-2@home.example>";

/// A Command acted through Accessibility on the default simulated Mail, with the list read before
/// and followed up after as the mail route does.
struct ListWatchPlanTest : ::testing::Test, MailActionsRig {
    // Built from the rig's `focus` and `access`, which exist by then because base classes are
    // constructed before members.
    ListWatch listWatch{focus, access};

    void SetUp() override {
        scripted = false;
        show(MailScenario::defaultMail());
    }

    // Uses default settings for the command, while the plan's own `effectSettings` decide whether
    // the reading is taken for an archive follow-up. The facts are captured before settling; the
    // selection is meant to be read after it.
    ToastFacts carryOut(const ListWatchPlan& plan) {
        const std::optional<ListWatch::Before> before =
            listWatch.before(pid(), spec(plan.command).appliesAfterArchive(plan.effectSettings));
        const ActionResult result = actions.perform(plan.command, CommandContext::messageList, pid(),
                                                    KestrovaSettings{}, std::nullopt, 0, isCancelled);
        EXPECT_TRUE(result.succeeded);
        // Drops the calls of the reading and the command, so the log a test inspects afterwards
        // covers the follow-up alone.
        fake.clearCallLog();
        const ToastFacts facts = plan.after(before, pid(), listWatch, actions.navigation(), isCancelled);
        settle();
        return facts;
    }

    std::vector<std::string> selection() const {
        return std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).selection;
    }

    /// Whether the follow-up read the View menu's marks.
    bool readTheViewMenu() const {
        const std::string viewMenu = fmt::format("{}/{}", sim::MailMenus::menuBarKey, ids::viewMenu);
        const auto log = fake.callLog();
        return std::any_of(log.begin(), log.end(), [this, &viewMenu](const sim::FakeAXCall& call) {
            // Matches the View menu's own node, not its items.
            return call.node == node(viewMenu);
        });
    }
};

TEST_F(ListWatchPlanTest, WithoutAReadingFromBeforeNothingIsReadOrRepaired) {
    const ListWatchPlan plan{Command::archive, AfterArchive::newer, true, {}};
    EXPECT_EQ(plan.after(std::nullopt, pid(), listWatch, actions.navigation(), isCancelled), ToastFacts{});
    EXPECT_TRUE(fake.callLog().empty());
}

TEST_F(ListWatchPlanTest, ACountedCommandOnOneMessageReadsNothingAfter) {
    // One flagged message gives nothing to count, so the follow-up must not spend a single
    // Accessibility call.
    EXPECT_EQ(carryOut({Command::toggleFlag, AfterArchive::older, false, {}}), ToastFacts{});
    EXPECT_TRUE(fake.callLog().empty());

    mail->model().select(MailScenario::viewer, {watchedNewest, club, plan2});
    const ToastFacts facts = carryOut({Command::toggleFlag, AfterArchive::older, false, {}});
    // Three selected messages give a count of 3 with a unit, and here, unlike for one message, the
    // View menu is read.
    EXPECT_EQ(facts.selection, (SelectionCount{3, SelectionUnit::conversations}));
    EXPECT_EQ(facts.inboxRemaining, std::nullopt);
    EXPECT_TRUE(readTheViewMenu());
}

TEST_F(ListWatchPlanTest, TheRepairFollowsTheSortMailShows) {
    mail->model().select(MailScenario::viewer, {club});
    // Archiving `club` leaves Mail on plan-2, the row below. The plan asks for the newer message,
    // and with the newest on top that is the row above.
    carryOut({Command::archive, AfterArchive::newer, false, {}});
    EXPECT_EQ(selection(), std::vector<std::string>{watchedNewest}) << "newest first: the newer row is above";

    show(MailScenario::defaultMail());
    const std::string sortByDate = fmt::format("{}/{}/menu/{}/menu/{}", sim::MailMenus::menuBarKey,
                                               ids::viewMenu, ids::sortBy, ids::sortByDate);
    // The fault names neither a call nor an attribute, only the node of the sort item. With the
    // sort unreadable, "newer" cannot be turned into up or down, so the selection is left alone.
    fake.injectFault(node(sortByDate),
                     sim::FakeAXFault{std::nullopt, std::nullopt, platform::AXErrorCode::cannotComplete});
    mail->model().select(MailScenario::viewer, {club});
    carryOut({Command::archive, AfterArchive::newer, false, {}});
    EXPECT_EQ(selection(), std::vector<std::string>{plan2}) << "sort unknown: the row below, as Mail chose";
}

TEST_F(ListWatchPlanTest, ACancelledCommandKeepsTheSelectionMailLeft) {
    mail->model().select(MailScenario::viewer, {club});
    // Spelled out instead of using `carryOut`, because the cancellation has to fall between the
    // finished command and the follow-up.
    const std::optional<ListWatch::Before> before = listWatch.before(pid(), true);
    ASSERT_TRUE(actions
                    .perform(Command::archive, CommandContext::messageList, pid(), KestrovaSettings{},
                             std::nullopt, 0, isCancelled)
                    .succeeded);
    cancelled = true;
    const ListWatchPlan plan{Command::archive, AfterArchive::newer, false, {}};
    plan.after(before, pid(), listWatch, actions.navigation(), isCancelled);
    settle();
    // Without the cancellation the same plan would have moved up to the newest message; plan-2 is
    // where Mail itself went.
    EXPECT_EQ(selection(), std::vector<std::string>{plan2});
}

} // namespace
} // namespace kestrova
