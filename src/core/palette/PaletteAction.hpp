#pragma once

#include "core/commands/Command.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

/// The Command Palette's own actions.
enum class PaletteAction { moveTo, copyTo, copyMessageLink, openSettings };

template <> struct RawValues<PaletteAction> {
    static constexpr std::array table{
        RawValue<PaletteAction>{PaletteAction::moveTo, "moveTo"},
        RawValue<PaletteAction>{PaletteAction::copyTo, "copyTo"},
        RawValue<PaletteAction>{PaletteAction::copyMessageLink, "copyMessageLink"},
        RawValue<PaletteAction>{PaletteAction::openSettings, "openSettings"},
    };
};

/// The row title.
std::string_view title(PaletteAction action);
/// The Command the action stands for, whose keys its row shows; nothing for opening the settings.
std::optional<Command> command(PaletteAction action);

} // namespace kestrova
