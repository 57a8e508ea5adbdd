#pragma once

#include <optional>

namespace kestrova {

/// A second look at which element Mail says has the focus.
struct FocusCrossCheck {
    /// "AXFocused" of the application's focused element; absent when there is none or the value
    /// is not a readable Boolean.
    std::optional<bool> focusedClaimsFocus;
    /// Whether walking up from that element reaches a window; absent when there is no focused
    /// element or a step could not be read.
    std::optional<bool> focusedReachesWindow;
    /// A message list was found in the focused window.
    bool hasMessageList = false;
    /// "AXFocused" of the message list; absent without a list or a readable Boolean.
    std::optional<bool> messageListClaimsFocus;

    bool operator==(const FocusCrossCheck&) const = default;
};

} // namespace kestrova
