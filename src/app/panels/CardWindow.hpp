#pragma once

// The window of a small card that floats over Mail (the coach card, the problem pill, the
// VoiceOver tip) as its card drives it: placed by its frame, brought in without activating the
// application or taking the keyboard from Mail, and ordered out to hide, kept for the next showing.

#include "app/panels/ShadowedWindow.hpp"
#include "platform/ax/AXValue.hpp"

#include <string>

namespace kestrova {

class CardWindow : public ShadowedWindow {
public:
    /// In points, origin at the bottom left of the primary screen.
    virtual void setFrame(const platform::AXRect& frame) = 0;
    virtual bool isVisible() const = 0;
    /// Shows the card above other windows without activating the application or taking the
    /// keyboard.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    /// What a screen reader says the card is.
    virtual void setAccessibilityLabel(const std::string& label) = 0;
};

} // namespace kestrova
