#include "ui/pickers/KeyCaps.hpp"

#include "ui/pickers/PickerStyle.hpp"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::KeyCaps {

namespace {

constexpr double padding = 12;
constexpr double minimumWidth = 22;
constexpr double cornerRadius = 5;

/// One font for every cap, made once.
const QFont& capFont() {
    static const QFont font = PickerStyle::font(11.5, QFont::DemiBold);
    return font;
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

QSizeF size(const QString& text) {
    const double textWidth = std::ceil(QFontMetricsF(capFont()).horizontalAdvance(text));
    return {std::max(textWidth + padding, minimumWidth), height};
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, bool selected,
           const QPalette& palette) {
    const QColor textColour = selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                       : palette.color(QPalette::Active, QPalette::Text);
    const QColor fill = selected ? withAlpha(textColour, 0.18) : withAlpha(textColour, 0.08);
    const QColor outline =
        selected ? withAlpha(textColour, 0.3) : palette.color(QPalette::Active, QPalette::Mid);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setFont(capFont());
    painter.setPen(textColour);
    const QFontMetricsF metrics(capFont());
    // Whole points, so the text stays sharp.
    const double x = std::round(rect.center().x() - metrics.horizontalAdvance(text) / 2);
    const double y = std::round(rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    painter.drawText(QPointF(x, y), text);
    painter.restore();
}

} // namespace kestrova::ui::KeyCaps
