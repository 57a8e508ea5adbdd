#pragma once

#include <QIcon>
#include <string_view>

namespace kestrova::ui::SymbolIcons {

/// The icon of a symbol name ("magnifyingglass", "folder", "clock" …): the desktop theme's icon
/// when the theme has one, else a glyph drawn at `points`. An unknown name gives a drawn "?".
QIcon icon(std::string_view symbol, int points);

} // namespace kestrova::ui::SymbolIcons
