/*
 * Derives the onboarding step from the completed set and the current flags, keeping no state, so
 * the same arguments give the same step.
 */
#include "core/onboarding/Onboarding.hpp"

namespace kestrova::Onboarding {

std::optional<OnboardingStep> next(const std::set<OnboardingStep>& completed, bool canMoveToApplications,
                                   bool accessibilityTrusted, bool accessibilityDeclined) {
    if (isFinished(completed)) {
        return std::nullopt;
    }
    if (canMoveToApplications && !completed.contains(OnboardingStep::moveToApplications)) {
        return OnboardingStep::moveToApplications;
    }
    if (!completed.contains(OnboardingStep::welcome)) {
        return OnboardingStep::welcome;
    }
    // The live flag decides here, not a completed accessibility step, so losing trust leads back
    // to that step.
    if (accessibilityTrusted) {
        return completed.contains(OnboardingStep::tour) ? OnboardingStep::loginItem : OnboardingStep::tour;
    }
    // Declining pauses without finishing: a later call with trust goes on to the tour.
    if (accessibilityDeclined) {
        return std::nullopt;
    }
    return OnboardingStep::accessibility;
}

bool isFinished(const std::set<OnboardingStep>& completed) {
    return completed.contains(OnboardingStep::loginItem);
}

} // namespace kestrova::Onboarding
