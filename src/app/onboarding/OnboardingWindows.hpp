#pragma once

// Opens onboarding's windows, centred and in front. Each callback is called on the main thread;
// `closedByUser` only for a close by the window's close button, never for `close()`.

#include "app/onboarding/AccessibilitySheetModel.hpp"
#include "app/onboarding/OnboardingWindow.hpp"

#include <functional>
#include <memory>

namespace kestrova {

class OnboardingWindows {
public:
    virtual ~OnboardingWindows() = default;

    /// "Welcome to Kestrova", whose "Continue" calls `cont`.
    virtual std::shared_ptr<OnboardingWindow> openWelcome(std::function<void()> cont,
                                                          std::function<void()> closedByUser) = 0;
    /// "Accessibility", floating, showing `model` and following each of its changes; its buttons,
    /// Return and Escape call `act`.
    virtual std::shared_ptr<OnboardingWindow>
    openAccessibility(std::shared_ptr<AccessibilitySheetModel> model,
                      std::function<void(AccessibilitySheetModel::Action)> act,
                      std::function<void()> closedByUser) = 0;
};

} // namespace kestrova
