#pragma once

// Opens onboarding's windows, centred and in front. Each callback is called on the main thread;
// `closedByUser` only for a close by the window's close button, never for `close()`.

#include "app/onboarding/OnboardingWindow.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrova {

class OnboardingWindows {
public:
    struct AccessibilityActions {
        std::function<void()> openSettings;
        std::function<void()> notNow;
        std::function<void()> resetEntry;
        std::function<void()> done;
    };

    virtual ~OnboardingWindows() = default;

    /// "Welcome to Kestrova", whose "Continue" calls `cont`.
    virtual std::shared_ptr<OnboardingWindow> openWelcome(std::function<void()> cont,
                                                          std::function<void()> closedByUser) = 0;
    /// "Accessibility", floating, in `status`, not stuck, with `doneTitle` on the button shown once
    /// access is granted.
    virtual std::shared_ptr<AccessibilityWindow> openAccessibility(AccessibilityWindow::Status status,
                                                                   const std::string& doneTitle,
                                                                   AccessibilityActions actions,
                                                                   std::function<void()> closedByUser) = 0;
};

} // namespace kestrova
