#pragma once

#include "core/support/PropertyList.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace kestrova {

/// One step a new user is led through, in the order they come.
enum class OnboardingStep { moveToApplications, welcome, accessibility, tour, loginItem };

template <> struct RawValues<OnboardingStep> {
    static constexpr std::array table{
        RawValue{OnboardingStep::moveToApplications, "moveToApplications"},
        RawValue{OnboardingStep::welcome, "welcome"},
        RawValue{OnboardingStep::accessibility, "accessibility"},
        RawValue{OnboardingStep::tour, "tour"},
        RawValue{OnboardingStep::loginItem, "loginItem"},
    };
};

/// The completed steps and their stored form: an array of raw names in ascending text order.
namespace OnboardingSteps {

/// The user-defaults key the completed steps are kept under.
inline constexpr std::string_view defaultsKey = "OnboardingCompletedSteps";

/// The completed steps of whatever was stored, or of nothing. Only an array counts, and in it only
/// texts that are exactly a step's raw name; anything else is skipped, repeats collapse.
std::set<OnboardingStep> fromStored(const std::optional<PropertyList>& stored);
PropertyList stored(const std::set<OnboardingStep>& completed);

} // namespace OnboardingSteps

} // namespace kestrova
