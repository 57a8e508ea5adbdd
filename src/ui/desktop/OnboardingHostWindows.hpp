#pragma once

// Onboarding's two windows on the desktop: each hosts its view in a titled window with only a
// close button, sized to the view and centred; the Accessibility window floats above others. A
// close by the button is told; a close in code is not.

#include "app/onboarding/OnboardingWindows.hpp"

namespace kestrova::ui {

class OnboardingHostWindows final : public OnboardingWindows {
public:
    std::shared_ptr<OnboardingWindow> openWelcome(std::function<void()> cont,
                                                  std::function<void()> closedByUser) override;
    std::shared_ptr<OnboardingWindow>
    openAccessibility(std::shared_ptr<AccessibilitySheetModel> model,
                      std::function<void(AccessibilitySheetModel::Action)> act,
                      std::function<void()> closedByUser) override;
};

} // namespace kestrova::ui
