/*
 * Checks the short problem notice shown over Mail and the menu line about Accessibility. choose()
 * picks a pill from the trust state, an optional self-check report and two conditions, and the
 * pill then supplies its message and an optional action title.
 */
#include "core/onboarding/ProblemPill.hpp"

#include "core/onboarding/OnboardingMenu.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Each command gets the same made-up problem, since the expected pill depends on how many commands
// are off and not on why.
SelfCheckReport turnedOff(std::initializer_list<Command> commands) {
    SelfCheckReport report;
    for (const Command command : commands) {
        report.disabled.emplace(command, SelfCheckProblem::missingMenuIdentifier("Mail.menuBar.x"));
    }
    return report;
}

TEST(ProblemPill, ChoosesOnlyOverAFrontmostMailAfterOnboardingAndAccessibilityFirst) {
    const SelfCheckReport three = turnedOff({Command::archive, Command::trash, Command::junk});
    const SelfCheckReport clean = turnedOff({});
    const struct {
        const char* name;
        bool trusted;
        // No report gives the same result as a report with nothing disabled: no pill when trusted.
        // Lost Accessibility needs no report, and it hides the count of three when both apply.
        std::optional<SelfCheckReport> report;
        // Both finished and frontmost must hold. The last two rows switch off one at a time, and
        // even lost Accessibility then shows nothing.
        bool finished;
        bool frontmost;
        std::optional<ProblemPill> pill;
    } cases[] = {
        {"untrusted with three off", false, three, true, true, ProblemPill::accessibilityLost()},
        {"untrusted without a report", false, std::nullopt, true, true, ProblemPill::accessibilityLost()},
        {"trusted with three off", true, three, true, true, ProblemPill::selfCheckFailed(3)},
        {"trusted with none off", true, clean, true, true, std::nullopt},
        {"trusted without a report", true, std::nullopt, true, true, std::nullopt},
        {"Mail in the background", false, three, true, false, std::nullopt},
        {"onboarding unfinished", false, three, false, true, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ProblemPill::choose(test.trusted, test.report, test.finished, test.frontmost), test.pill)
            << test.name;
    }
}

TEST(ProblemPill, SaysWhatIsOffAndOffersTurningAccessibilityOn) {
    const struct {
        ProblemPill pill;
        const char* message;
        std::optional<std::string> action;
    } cases[] = {
        {ProblemPill::accessibilityLost(), "Kestrova keys are off. Accessibility is off.", "Turn On"},
        {ProblemPill::selfCheckFailed(1), "1 Kestrova Command is off. Mail has changed.", std::nullopt},
        {ProblemPill::selfCheckFailed(3), "3 Kestrova Commands are off. Mail has changed.", std::nullopt},
        {ProblemPill::selfCheckFailed(0), "0 Kestrova Commands are off. Mail has changed.", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.pill.message(), test.message);
        EXPECT_EQ(test.pill.actionTitle(), test.action) << test.message;
    }
}

TEST(OnboardingMenu, NamesTheMissingAccessibilityOnly) {
    EXPECT_EQ(OnboardingMenu::accessibilityLine(false), "Kestrova needs Accessibility");
    EXPECT_EQ(OnboardingMenu::accessibilityLine(true), std::nullopt);
}

} // namespace
} // namespace kestrova
