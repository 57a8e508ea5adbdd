/*
 * Checks how a Mark as Read or Unread command is carried out when the menu may show the opposite
 * title. Row identifiers become read flags, and the planner combines these with the menu state to
 * press once, press twice, do nothing or fail. After a first press of the opposite item, a poll
 * waits for the wanted title to appear. The poll gets its clock, sleep and attempt as callables,
 * so a virtual clock lets the tests check timing without real waiting.
 */
#include "core/commands/MarkPlanner.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using ReadFlags = std::optional<std::vector<std::optional<bool>>>;
// One row's state. ReadFlags wraps a list of these in another optional: empty outside means the
// rows could not be read, empty inside means one row's state is unknown.
constexpr std::optional<bool> unreadRow = true;
constexpr std::optional<bool> readRow = false;
constexpr std::optional<bool> unknownRow = std::nullopt;

TEST(MarkPlannerRows, UnreadIndicatorThenStatusStackDecide) {
    using Identifiers = std::set<std::string, std::less<>>;
    // The unread mark wins even beside the status stack. The stack alone proves the row was
    // examined and is read; without either, nothing is known, so the answer is empty and not
    // false.
    const struct {
        Identifiers found;
        std::optional<bool> unread;
    } cases[] = {
        {{"Mail.messageView.unread"}, true},
        {{"Mail.messageView.unread", "Mail.messageList.cell.view.statusStack"}, true},
        {{"Mail.messageList.cell.view.statusStack"}, false},
        {{"Mail.messageView.flag"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MarkPlanner::rowIsUnread(testCase.found), testCase.unread) << testCase.found.size();
    }
    EXPECT_EQ(MarkPlanner::rowIdentifiers(),
              (Identifiers{"Mail.messageView.unread", "Mail.messageList.cell.view.statusStack"}));
}

TEST(MarkPlannerCommands, OnlyMarkCommandsHaveAMixingState) {
    // Gives the row state that makes a selection mixed while the opposite title shows: one unread
    // row is enough for Mark as Read to have work left.
    EXPECT_EQ(MarkPlanner::mixingRowIsUnread(Command::markRead), true);
    EXPECT_EQ(MarkPlanner::mixingRowIsUnread(Command::markUnread), false);
    EXPECT_EQ(MarkPlanner::mixingRowIsUnread(Command::archive), std::nullopt);
    // The toast names the state left by the first press, which is the opposite of what was asked:
    // a stalled markRead has marked the messages unread.
    EXPECT_EQ(MarkPlanner::secondPressNotReadyToast(Command::markRead), "Marked unread; press \u21E7I again");
    EXPECT_EQ(MarkPlanner::secondPressNotReadyToast(Command::markUnread), "Marked read; press \u21E7U again");
    EXPECT_EQ(MarkPlanner::secondPressNotReadyToast(Command::toggleMute), std::nullopt);
}

TEST(MarkPlannerPlan, DecidesFromTitlesAndSelectedRows) {
    // A mixing row decides even beside an unknown one, so read, unknown, unread means two presses.
    // Without a mixing row each row must be known before the plan is alreadyDone; read plus
    // unknown fails, and so does an empty list, which would otherwise pass as "all read".
    const struct {
        std::string name;
        Command command;
        bool expectedPresent;
        bool counterpartEnabled;
        ReadFlags rows;
        MarkPlan plan;
        // Rows are read at most once, and not at all when the title, the counterpart or the
        // command already settles the plan.
        int rowReads;
    } cases[] = {
        {"wanted title showing", Command::markRead, true, false, std::nullopt, MarkPlan::pressExpected(), 0},
        {"counterpart missing", Command::markRead, false, false, ReadFlags{{unreadRow}},
         MarkPlan::fail(FailureReason::menuItemMissing), 0},
        {"not a Mark command", Command::archive, false, true, ReadFlags{{unreadRow}},
         MarkPlan::fail(FailureReason::menuItemMissing), 0},
        {"rows unreadable", Command::markRead, false, true, std::nullopt,
         MarkPlan::fail(FailureReason::selectionUnreadable), 1},
        {"mixed with an unknown row", Command::markRead, false, true,
         ReadFlags{{readRow, unknownRow, unreadRow}}, MarkPlan::pressCounterpartThenExpected(), 1},
        {"all read already", Command::markRead, false, true, ReadFlags{{readRow, readRow}},
         MarkPlan::alreadyDone(), 1},
        {"read and unknown", Command::markRead, false, true, ReadFlags{{readRow, unknownRow}},
         MarkPlan::fail(FailureReason::selectionUnreadable), 1},
        {"no rows", Command::markRead, false, true, ReadFlags{std::vector<std::optional<bool>>{}},
         MarkPlan::fail(FailureReason::selectionUnreadable), 1},
        {"unread mix for Mark Unread", Command::markUnread, false, true, ReadFlags{{unreadRow, readRow}},
         MarkPlan::pressCounterpartThenExpected(), 1},
        {"all unread already", Command::markUnread, false, true, ReadFlags{{unreadRow}},
         MarkPlan::alreadyDone(), 1},
    };
    for (const auto& testCase : cases) {
        int reads = 0;
        const auto rows = [&] {
            ++reads;
            return testCase.rows;
        };
        EXPECT_EQ(
            MarkPlanner::plan(testCase.command, testCase.expectedPresent, testCase.counterpartEnabled, rows),
            testCase.plan)
            << testCase.name;
        EXPECT_EQ(reads, testCase.rowReads) << testCase.name;
    }
}

// A virtual clock with microsecond resolution that only sleeping advances.
struct FakeClock {
    double time = 0;
    std::vector<double> sleeps;

    // Repeated additions of 0.05 drift slightly in binary. Rounding makes two steps from 100 land
    // on 100.1, so comparing with a deadline does not hinge on the last bits.
    double now() const { return std::round(time * 1e6) / 1e6; }
    void sleep(double seconds) {
        sleeps.push_back(seconds);
        time += seconds;
    }
};

using Attempt = MarkPlanner::PollAttempt<std::string, int>;
using Outcome = MarkPlanner::PollOutcome<std::string, int>;

struct Poll {
    Outcome outcome;
    int attempts;
    std::vector<double> sleeps;
};

// Polls from time 100 with attempts answered in turn; after the list, every attempt is not ready.
Poll poll(double deadline, std::vector<Attempt> answers) {
    FakeClock clock{100, {}};
    int attempts = 0;
    Outcome outcome = MarkPlanner::pollSecondPress(
        deadline, [&] { return clock.now(); }, [&](double seconds) { clock.sleep(seconds); },
        [&] {
            // Uses the count before this attempt as the index and raises it in the same step, so
            // attempts ends as the number of calls.
            const auto index = static_cast<std::size_t>(attempts++);
            return index < answers.size() ? answers[index] : Attempt::notReady();
        });
    return {outcome, attempts, clock.sleeps};
}

TEST(MarkPlannerPoll, GivesUpAtTheWindowOrTheEarlierDeadline) {
    const Poll window = poll(105, {});
    EXPECT_EQ(window.outcome, Outcome::gaveUp());
    // The deadline of 105 is too far off to matter. Tries at 100.00, 100.05 and so on up to 100.40
    // make nine attempts with eight sleeps between them, so the poll's own window of 0.4 seconds
    // ends it.
    EXPECT_EQ(window.attempts, 9);
    ASSERT_EQ(window.sleeps.size(), 8u);
    for (const double sleep : window.sleeps) {
        EXPECT_NEAR(sleep, MarkPlanner::secondPressPollInterval, 1e-9);
    }

    const Poll deadline = poll(100.1, {});
    EXPECT_EQ(deadline.outcome, Outcome::gaveUp());
    // Attempts fall at 100, 100.05 and 100.1; the one exactly on the deadline still counts.
    EXPECT_EQ(deadline.attempts, 3);

    const Poll shortStep = poll(100.07, {});
    ASSERT_EQ(shortStep.sleeps.size(), 2u);
    // Of the 0.07 seconds available the first sleep takes 0.05, so the second is cut to the
    // remaining 0.02.
    EXPECT_NEAR(shortStep.sleeps[1], 0.02, 1e-9); // never sleeps past the limit

    // Comparisons with NaN are false, so a loop that merely tests "now is past the deadline" would
    // not end on it; it has to behave like a deadline already gone.
    for (const double past : {99.0, std::numeric_limits<double>::quiet_NaN()}) {
        const Poll late = poll(past, {});
        EXPECT_EQ(late.outcome, Outcome::gaveUp()) << past;
        EXPECT_EQ(late.attempts, 1) << past; // always tried once
        EXPECT_TRUE(late.sleeps.empty()) << past;
    }
}

TEST(MarkPlannerPoll, EndsAtTheFirstReadyOrStop) {
    const Poll ready = poll(105, {Attempt::ready("Mark as Read")});
    EXPECT_EQ(ready.outcome, Outcome::ready("Mark as Read"));
    EXPECT_TRUE(ready.sleeps.empty());

    // Two unready attempts cost one sleep each, and the third stops with its value 7. The ready
    // answer behind it must not be asked for, which the count of three confirms.
    const Poll stopped =
        poll(105, {Attempt::notReady(), Attempt::notReady(), Attempt::stop(7), Attempt::ready("x")});
    EXPECT_EQ(stopped.outcome, Outcome::stopped(7));
    EXPECT_EQ(stopped.attempts, 3);
    EXPECT_EQ(stopped.sleeps.size(), 2u);
}

} // namespace
} // namespace kestrova
