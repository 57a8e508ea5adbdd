/*
 * Converts the completed steps to and from a property list by their raw names, so reordering the
 * enum leaves stored data readable.
 */
#include "core/onboarding/OnboardingStep.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrova::OnboardingSteps {

std::set<OnboardingStep> fromStored(const std::optional<PropertyList>& stored) {
    std::set<OnboardingStep> completed;
    // Null both when nothing was stored and when the value is not an array; either way no step
    // counts as completed.
    const PropertyList::Array* names = stored ? stored->array() : nullptr;
    if (names == nullptr) {
        return completed;
    }
    for (const PropertyList& name : *names) {
        const std::string* text = name.string();
        if (const std::optional<OnboardingStep> step =
                text ? fromRawValue<OnboardingStep>(*text) : std::nullopt) {
            completed.insert(*step);
        }
    }
    return completed;
}

PropertyList stored(const std::set<OnboardingStep>& completed) {
    std::vector<std::string> names;
    for (const OnboardingStep step : completed) {
        names.emplace_back(rawValue(step));
    }
    // The set iterates in enum order, so welcome precedes accessibility until this sort puts
    // accessibility first.
    std::ranges::sort(names);
    return PropertyList::Array(names.begin(), names.end());
}

} // namespace kestrova::OnboardingSteps
