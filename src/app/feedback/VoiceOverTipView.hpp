#pragma once

// The tip card's window as the tip panel drives it: fixed width, content-fitting height.

#include "platform/ax/AXValue.hpp"

#include <functional>
#include <optional>

namespace kestrova {

class VoiceOverTipView {
public:
    virtual ~VoiceOverTipView() = default;

    /// Lays the card out at its fixed width and answers its fitting height; nothing without content.
    virtual std::optional<double> layOut() = 0;
    virtual void setFrame(const platform::AXRect& frame) = 0;
    /// Brings the window in without activating the application, and refreshes its shadow.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    /// Called when the user presses "Got It".
    virtual void setOnDismiss(std::function<void()> dismiss) = 0;
};

} // namespace kestrova
