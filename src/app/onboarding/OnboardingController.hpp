#pragma once

#include "app/onboarding/MailSnapshot.hpp"
#include "app/onboarding/OnboardingSetup.hpp"
#include "engine/mailengine/CommandOutcome.hpp"
#include "platform/ax/AXValue.hpp"

#include <functional>

namespace kestrova {

/// Onboarding and its coach card, as the application delegate uses them.
class OnboardingController {
public:
    using Setup = OnboardingSetup;

    virtual ~OnboardingController() = default;

    /// Takes the next onboarding step that is due.
    virtual void advance() = 0;
    virtual void showAccessibilitySheet() = 0;
    /// Every onboarding step is done.
    virtual bool isFinished() const = 0;
    /// The user put off the Accessibility step.
    virtual bool accessibilityDeclined() const = 0;
    virtual void setAccessibilityDeclined(bool declined) = 0;
    virtual bool isAccessibilityWindowOpen() const = 0;

    virtual void setLatestMailSnapshot(const MailSnapshot& snapshot) = 0;
    /// The coach card has a tour step to show.
    virtual bool hasCoachContent() const = 0;
    virtual void showCoachCard(const platform::AXRect& over) = 0;
    virtual void hideCoachCard() = 0;
    /// Every finished Command, so the tour can move on when the user did what it asked.
    virtual void heard(const CommandOutcome& outcome) = 0;
};

} // namespace kestrova
