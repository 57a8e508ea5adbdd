/*
 * Measures and paints one key cap. Both functions measure the text in the same font, so a rect as
 * wide as size() reports leaves room on both sides when paint() centres the text in it. paint()
 * does not shorten text for a narrower rect.
 */
#include "ui/pickers/KeyCaps.hpp"

#include "ui/panels/KeyCapStyle.hpp"
#include "ui/pickers/PickerStyle.hpp"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::KeyCaps {

namespace {

namespace look = KeyCapStyle::paletteRow;

/// One font for every cap.
const QFont& capFont() {
    return PickerStyle::font(look::fontSize, QFont::DemiBold);
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

QSizeF size(const QString& text) {
    const double textWidth = std::ceil(PickerStyle::advance(capFont(), text));
    // With the padding of 12 and minimum of 22, text 7.3 wide gives 8 + 12 = 20 and so a cap of
    // 22, while text 30.2 wide gives 31 + 12 = 43.
    return {std::max(textWidth + look::padding, look::minimumWidth), height};
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, bool selected,
           const QPalette& palette) {
    const QColor textColour = selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                       : palette.color(QPalette::Active, QPalette::Text);
    const QColor fill = withAlpha(textColour, selected ? look::selectedFillAlpha : look::fillAlpha);
    const QColor outline = selected ? withAlpha(textColour, look::selectedEdgeAlpha)
                                    : palette.color(QPalette::Active, QPalette::Mid);
    painter.save();
    KeyCapStyle::paintFrame(painter, rect, look::radius, fill, QPen(outline, 1));
    painter.setFont(capFont());
    painter.setPen(textColour);
    const QFontMetricsF metrics(capFont());
    // Whole points, so the text stays sharp.
    const double x = std::round(rect.center().x() - PickerStyle::advance(capFont(), text) / 2);
    // drawText() takes the baseline, not the top. An ascent of 11 and a descent of 3 put it 4
    // below the centre, which centres the glyphs' full height.
    const double y = std::round(rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    painter.drawText(QPointF(x, y), text);
    painter.restore();
}

} // namespace kestrova::ui::KeyCaps
