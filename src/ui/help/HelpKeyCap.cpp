/*
 * Draws one key's text centred on a rounded cap and reports the size it needs. sizeHint and
 * paintEvent measure with the same shared font, so the text fits the width that was asked for.
 */
#include "ui/help/HelpKeyCap.hpp"

#include "ui/feedback/PanelText.hpp"
#include "ui/panels/KeyCapStyle.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::help {

namespace {

namespace look = KeyCapStyle::help;

/// The one font every cap shares: monospaced, 11 points, medium.
const QFont& capFont() {
    // Built on the first call, not at program start, because the font database needs the
    // application object to exist.
    static const QFont font = [] {
        QFont made = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        made.setPixelSize(look::fontPixels);
        made.setWeight(QFont::Medium);
        return made;
    }();
    return font;
}

} // namespace

HelpKeyCap::HelpKeyCap(std::string_view text, QWidget* parent)
    : QWidget(parent), text_(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QSize HelpKeyCap::sizeHint() const {
    const double textWidth = QFontMetricsF(capFont()).horizontalAdvance(text_);
    // Rounded up so that no fraction is cut off: a text 13.2 wide counts as 14 before the margin.
    // Short texts get a square cap.
    return {std::max(static_cast<int>(std::ceil(textWidth)) + look::textMargin, look::size), look::size};
}

void HelpKeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    KeyCapStyle::paintFrame(painter, rect(), look::radius, PanelText::wash(palette(), look::fillAlpha),
                            QPen(PanelText::wash(palette(), look::edgeAlpha), 1));
    const QFontMetricsF metrics(capFont());
    const double x = std::round((width() - metrics.horizontalAdvance(text_)) / 2);
    const double y = std::round((height() - metrics.height()) / 2);
    painter.setFont(capFont());
    painter.setPen(PanelText::color(palette(), PanelText::Tone::label));
    // drawText takes the baseline, so the ascent is added to the top of the line.
    painter.drawText(QPointF(x, y + metrics.ascent()), text_);
}

} // namespace kestrova::ui::help
