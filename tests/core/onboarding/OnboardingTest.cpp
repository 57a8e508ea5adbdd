/*
 * Checks which onboarding step comes next and when onboarding is over. next() works from the
 * completed steps and three flags, and the table shows its order: a finished run gives nothing,
 * then come the move, the welcome, Accessibility, the tour and the login question.
 */
#include "core/onboarding/Onboarding.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Step = OnboardingStep;

TEST(Onboarding, NextTakesTheFirstRuleThatApplies) {
    const std::set<Step> none{};
    const std::set<Step> moved{Step::moveToApplications};
    const std::set<Step> welcomed{Step::moveToApplications, Step::welcome};
    const std::set<Step> toured{Step::moveToApplications, Step::welcome, Step::accessibility, Step::tour};
    // The login step alone ends onboarding, so the four steps missing here are not offered again.
    const std::set<Step> finished{Step::loginItem};
    const struct {
        const char* name;
        std::set<Step> completed;
        bool canMove;
        // The present trust outweighs the record: toured contains the accessibility step, yet
        // without trust next() returns that step again.
        bool trusted;
        // Declining matters only while untrusted. It then gives no step at all instead of skipping
        // ahead to the tour.
        bool declined;
        std::optional<Step> next;
    } cases[] = {
        {"first start", none, true, false, false, Step::moveToApplications},
        {"first start where no move is offered", none, false, false, false, Step::welcome},
        {"first start, already trusted", none, true, true, false, Step::moveToApplications},
        {"after the move", moved, true, false, false, Step::welcome},
        {"after the welcome, untrusted", welcomed, true, false, false, Step::accessibility},
        {"after the welcome, declined", welcomed, true, false, true, std::nullopt},
        {"after the welcome, trusted", welcomed, true, true, false, Step::tour},
        {"declined no longer counts once trusted", welcomed, true, true, true, Step::tour},
        {"after the tour", toured, true, true, false, Step::loginItem},
        {"after the tour, access lost", toured, false, false, false, Step::accessibility},
        {"after the tour, access lost and declined", toured, false, false, true, std::nullopt},
        {"finished", finished, true, false, false, std::nullopt},
        {"finished and trusted", finished, false, true, true, std::nullopt},
        {"the welcome comes back when only it is missing",
         {Step::accessibility, Step::tour},
         false,
         true,
         false,
         Step::welcome},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Onboarding::next(test.completed, test.canMove, test.trusted, test.declined), test.next)
            << test.name;
    }
}

TEST(Onboarding, IsFinishedExactlyOnceTheLoginQuestionIsAnswered) {
    // Four completed steps are not enough while loginItem is missing.
    EXPECT_FALSE(
        Onboarding::isFinished({Step::moveToApplications, Step::welcome, Step::accessibility, Step::tour}));
    EXPECT_TRUE(Onboarding::isFinished({Step::loginItem}));
}

} // namespace
} // namespace kestrova
