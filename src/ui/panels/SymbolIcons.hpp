#pragma once

#include <QIcon>
#include <QPixmap>
#include <string_view>
#include <vector>

namespace kestrova::ui::SymbolIcons {

/// The icon of a symbol name ("magnifyingglass", "folder", "clock" …): the desktop theme's icon
/// when the theme has one, else a glyph drawn at `points`. An unknown name gives a drawn "?".
QIcon icon(std::string_view symbol, int points);
/// The symbol's icon at `points` with every pixel it covers in `color`, as a symbol drawn in one
/// colour is.
QPixmap pixmap(std::string_view symbol, int points, const QColor& color);

/// Every symbol name known.
std::vector<std::string_view> names();
/// The glyph drawn for `symbol` when the theme lacks its icon, as UTF-8.
std::string_view fallbackGlyph(std::string_view symbol);

} // namespace kestrova::ui::SymbolIcons
