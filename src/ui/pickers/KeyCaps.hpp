#pragma once

// The key caps at the right of a palette row: a rounded cap around the keys' text.

#include "ui/panels/KeyCapStyle.hpp"

#include <QPainter>
#include <QPalette>
#include <QRectF>
#include <QString>

namespace kestrova::ui::KeyCaps {

inline constexpr double height = KeyCapStyle::paletteRow::height;

/// The text's width rounded up to a whole point, plus 12, and at least 22; 20 high.
QSizeF size(const QString& text);
/// Draws the cap in `rect`: on a selected row in the emphasized text colour, elsewhere in the
/// text colour on a faint fill.
void paint(QPainter& painter, const QRectF& rect, const QString& text, bool selected,
           const QPalette& palette);

} // namespace kestrova::ui::KeyCaps
