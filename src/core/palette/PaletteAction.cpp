/*
 * Maps each palette action to its row title and to the Command whose keys and labels the palette
 * borrows for it; the titles are also split into search words.
 */
#include "core/palette/PaletteAction.hpp"

namespace kestrova {

std::string_view title(PaletteAction action) {
    switch (action) {
    case PaletteAction::moveTo:
        return "Move to…";
    case PaletteAction::copyTo:
        return "Copy to…";
    case PaletteAction::copyMessageLink:
        return "Copy Message Link";
    case PaletteAction::openSettings:
        return "Kestrova Settings…";
    }
    return {};
}

std::optional<Command> command(PaletteAction action) {
    switch (action) {
    case PaletteAction::moveTo:
        return Command::moveTo;
    case PaletteAction::copyTo:
        return Command::copyTo;
    case PaletteAction::copyMessageLink:
        return Command::copyMessageLink;
    // Callers must handle this case: the settings row gets no key labels or typed keys.
    case PaletteAction::openSettings:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kestrova
