#pragma once

#include "core/commands/CommandContext.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

/// The open Command Palette. It holds no ticket: only a pick makes one.
struct PaletteSession {
    /// Told apart from older palettes by this number.
    std::int64_t id = 0;
    /// Where focus was when the chord was pressed; the picked Command runs in this context.
    CommandContext context = CommandContext::messageList;
    std::int32_t pid = 0;
    /// Mail's front window in screen coordinates with the origin at the bottom left.
    std::optional<platform::AXRect> frame{};
    /// The palette chord's label, which becomes the picked Command's typed keys.
    std::string key{};
    /// The engine's reset epoch when the palette was asked for; a pick from an older epoch is dropped.
    std::int64_t resetEpoch = 0;
};

} // namespace kestrova
