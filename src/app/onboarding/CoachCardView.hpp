#pragma once

// What the coach card needs of its window: views built for a content and measured, a frame, and
// showing and hiding without ever taking the keyboard from Mail.

#include "app/onboarding/CoachContent.hpp"
#include "app/panels/ShadowedWindow.hpp"
#include "platform/ax/AXValue.hpp"

#include <functional>
#include <string>

namespace kestrova {

class CoachCardView : public ShadowedWindow {
public:
    /// What the card's buttons do.
    struct Actions {
        std::function<void()> skip;
        std::function<void()> notNow;
        std::function<void()> startAtLogin;
    };

    virtual void setActions(Actions actions) = 0;
    /// Replaces the card's views with those of `content`; the login question brings the updates
    /// checkbox, on at first.
    virtual void rebuild(const CoachContent& content) = 0;
    /// Lays the card out and answers the height it needs at its fixed width.
    virtual double fittingHeight() = 0;
    /// In points, origin at the bottom left of the primary screen.
    virtual void setFrame(const platform::AXRect& frame) = 0;
    virtual bool isVisible() const = 0;
    /// Shows the card above other windows without activating the application or taking the
    /// keyboard.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    /// Whether the updates checkbox exists and is on.
    virtual bool installsUpdates() const = 0;
    /// What a screen reader says the card is.
    virtual void setAccessibilityLabel(const std::string& label) = 0;
};

} // namespace kestrova
