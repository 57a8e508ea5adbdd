#pragma once

// Key caps are drawn in four places, each with a look of its own: the toast and prefix legend, the
// help overlay, the Command Palette's rows and the Settings window's key chips. Their numbers stand
// here side by side, and one function draws the rounded frame they share.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>

namespace kestrova::ui::KeyCapStyle {

/// The toast's and the legend's caps: as high as 1.65 times the text's size, the text 10 points
/// narrower than the cap, over a faint wash of the text colour.
namespace legend {
inline constexpr double heightPerPoint = 1.65;
inline constexpr int textMargin = 10;
inline constexpr double radius = 5;
inline constexpr double fillAlpha = 0.07;
inline constexpr double edgeAlpha = 0.12;
} // namespace legend

/// The help overlay's caps: 20 points square at least, monospaced 11-pixel text, a stronger wash.
namespace help {
inline constexpr int size = 20;
inline constexpr int textMargin = 12;
inline constexpr double radius = 5;
inline constexpr double fillAlpha = 0.1;
inline constexpr double edgeAlpha = 0.2;
inline constexpr int fontPixels = 11;
} // namespace help

/// The caps at the right of a palette row: 20 points high, at least 22 wide, brighter on the
/// selected row.
namespace paletteRow {
inline constexpr double height = 20;
inline constexpr double padding = 12;
inline constexpr double minimumWidth = 22;
inline constexpr double radius = 5;
inline constexpr double fontSize = 11.5;
inline constexpr double fillAlpha = 0.08;
inline constexpr double selectedFillAlpha = 0.18;
inline constexpr double selectedEdgeAlpha = 0.3;
} // namespace paletteRow

/// The Settings window's key chips, which are buttons: at least 24 by 22, the border showing the
/// chip's state.
namespace keyChip {
inline constexpr double radius = 6;
inline constexpr int padding = 8;
inline constexpr int minimumWidth = 24;
inline constexpr int minimumHeight = 22;
} // namespace keyChip

/// Draws a cap's rounded frame filling `bounds`, its edge wholly inside them; the painter is left
/// antialiasing.
void paintFrame(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill, const QPen& edge);

} // namespace kestrova::ui::KeyCapStyle
