#pragma once

// One of onboarding's two windows (welcome and Accessibility) as the controller drives it.

#include "platform/ax/AXValue.hpp"

#include <optional>

namespace kestrova {

class OnboardingWindow {
public:
    virtual ~OnboardingWindow() = default;

    /// Activates the application, makes the window key and brings it in front of every window.
    virtual void bringForward() = 0;
    /// Closes the window without a notice of a close by the user.
    virtual void close() = 0;
    virtual platform::AXRect frame() const = 0;
    virtual void setTopLeft(const platform::AXPoint& topLeft) = 0;
    /// The visible frame of the window's screen, or of the main screen; nothing without a screen.
    virtual std::optional<platform::AXRect> screenVisibleFrame() const = 0;
    /// Sizes the window to what it shows now; it grows or shrinks downward, its top edge fixed.
    virtual void fitKeepingTop() = 0;
};

} // namespace kestrova
