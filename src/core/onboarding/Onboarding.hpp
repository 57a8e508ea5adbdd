#pragma once

#include "core/onboarding/OnboardingStep.hpp"

#include <optional>
#include <set>

namespace kestrova::Onboarding {

/// The step to take now, or nothing when there is none. Finished onboarding (the login question
/// answered) decides alone; the Accessibility step returns whenever the process is not trusted,
/// and the tour and the login question come only while it is.
std::optional<OnboardingStep> next(const std::set<OnboardingStep>& completed, bool canMoveToApplications,
                                   bool accessibilityTrusted, bool accessibilityDeclined);

bool isFinished(const std::set<OnboardingStep>& completed);

} // namespace kestrova::Onboarding
