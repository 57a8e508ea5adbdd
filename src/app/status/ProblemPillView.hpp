#pragma once

// The problem pill's card window as the pill panel drives it: a dot, one line of text and a button
// that takes no room while it has no title.

#include "app/panels/CardWindow.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

class ProblemPillView : public virtual CardWindow {
public:
    /// The line and the button's title; no title hides the button.
    virtual void setTexts(const std::string& message, const std::optional<std::string>& actionTitle) = 0;
    /// Lays the pill out and answers its fitting size; nothing without content.
    virtual std::optional<platform::AXSize> layOut() = 0;
    /// Called when the user clicks the button.
    virtual void setOnClick(std::function<void()> click) = 0;
};

} // namespace kestrova
