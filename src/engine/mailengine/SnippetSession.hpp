#pragma once

#include "engine/mailengine/SnippetPick.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

/// The open snippet picker. It holds no ticket: only a pick makes one.
struct SnippetSession {
    std::int64_t id = 0;
    std::int32_t pid = 0;
    /// Mail's front window in screen coordinates with the origin at the bottom left.
    std::optional<platform::AXRect> frame{};
    /// The snippet picker chord's label.
    std::string key{};
    std::int64_t resetEpoch = 0;
    /// The compose window the snippet goes into, read on the actions queue as the picker opened.
    std::shared_ptr<WindowAtOpen> window = std::make_shared<WindowAtOpen>();
};

} // namespace kestrova
