#pragma once

#include "core/snippets/Snippet.hpp"
#include "platform/ax/AXElement.hpp"
#include "platform/ax/AXValue.hpp"

#include <memory>
#include <optional>

namespace kestrova {

/// Mail's focused window when the snippet picker opened: written on the actions queue right
/// after, read by the insertion on the same queue, so it needs no lock.
struct WindowAtOpen {
    std::optional<platform::AXElement> window{};
};

/// A snippet chosen for the compose window that was focused when the picker opened.
struct SnippetPick {
    Snippet snippet;
    std::shared_ptr<WindowAtOpen> window = std::make_shared<WindowAtOpen>();
    /// Mail's window in screen coordinates with the origin at the bottom left.
    std::optional<platform::AXRect> frame{};
};

} // namespace kestrova
