#pragma once

// The tip's card window as the tip panel drives it: fixed width, content-fitting height.

#include "app/panels/CardWindow.hpp"

#include <functional>
#include <optional>

namespace kestrova {

class VoiceOverTipView : public virtual CardWindow {
public:
    /// Lays the card out at its fixed width and answers its fitting height; nothing without content.
    virtual std::optional<double> layOut() = 0;
    /// Called when the user presses "Got It".
    virtual void setOnDismiss(std::function<void()> dismiss) = 0;
};

} // namespace kestrova
