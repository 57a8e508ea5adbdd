#pragma once

// The screens, in the coordinates placement is worked out in: points, origin at the bottom left of
// the primary screen, y growing upward.

#include "platform/ax/AXValue.hpp"

#include <optional>
#include <vector>

namespace kestrova {

struct Screen {
    platform::AXRect frame;
    /// The frame less the menu bar and the dock: where panels may go.
    platform::AXRect visibleFrame;

    bool operator==(const Screen&) const = default;
};

class Screens {
public:
    virtual ~Screens() = default;

    /// Every screen in the system's order, the primary one first.
    virtual std::vector<Screen> screens() const = 0;
    /// The screen the user works on; nothing when there is no screen.
    virtual std::optional<Screen> mainScreen() const = 0;
};

} // namespace kestrova
