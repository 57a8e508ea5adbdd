/*
 * Checks how completed onboarding steps are read from and written to a property list. fromStored()
 * accepts whatever was stored and keeps what it recognises, while stored() writes an array that
 * fromStored() turns back into the same set.
 */
#include "core/onboarding/OnboardingStep.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Step = OnboardingStep;
using Array = PropertyList::Array;

TEST(OnboardingSteps, CountsOnlyExactRawNamesInAnArray) {
    const struct {
        const char* name;
        std::optional<PropertyList> stored;
        std::set<Step> completed;
    } cases[] = {
        {"nothing", std::nullopt, {}},
        {"a text", PropertyList("tour"), {}},
        {"a dictionary", PropertyList(PropertyList::Dictionary{{"tour", true}}), {}},
        {"a number", PropertyList(3), {}},
        {"an empty array", PropertyList(Array{}), {}},
        {"mixed names and kinds",
         PropertyList(Array{"tour", "Tour", 3, "loginItem", "tour"}),
         {Step::tour, Step::loginItem}},
        {"a nested array", PropertyList(Array{Array{"welcome"}, " welcome", "welcome "}), {}},
        {"every step",
         PropertyList(Array{"welcome", "loginItem", "accessibility", "moveToApplications", "tour"}),
         {Step::moveToApplications, Step::welcome, Step::accessibility, Step::tour, Step::loginItem}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(OnboardingSteps::fromStored(test.stored), test.completed) << test.name;
    }
}

TEST(OnboardingSteps, StoresRawNamesInAscendingTextOrderAndReadsThemBack) {
    const std::set<Step> completed{Step::welcome, Step::tour, Step::moveToApplications, Step::accessibility};
    const PropertyList stored = OnboardingSteps::stored(completed);
    // Names are sorted as text, whatever order the set was written in, and an empty set still
    // gives an array.
    EXPECT_EQ(stored, PropertyList(Array{"accessibility", "moveToApplications", "tour", "welcome"}));
    EXPECT_EQ(OnboardingSteps::fromStored(stored), completed);
    EXPECT_EQ(OnboardingSteps::stored({}), PropertyList(Array{}));
}

} // namespace
} // namespace kestrova
