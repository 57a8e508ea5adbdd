#include "ui/help/KeyCapView.hpp"

#include "ui/feedback/PanelText.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::help {

namespace {

constexpr int capSize = 20;
constexpr int textMargin = 12;
constexpr double radius = 5;
constexpr double fillAlpha = 0.1;
constexpr double edgeAlpha = 0.2;
constexpr int fontPixels = 11;

/// The one font every cap shares: monospaced, 11 points, medium.
const QFont& capFont() {
    static const QFont font = [] {
        QFont made = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        made.setPixelSize(fontPixels);
        made.setWeight(QFont::Medium);
        return made;
    }();
    return font;
}

} // namespace

KeyCapView::KeyCapView(std::string_view text, QWidget* parent)
    : QWidget(parent), text_(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QSize KeyCapView::sizeHint() const {
    const double textWidth = QFontMetricsF(capFont()).horizontalAdvance(text_);
    return {std::max(static_cast<int>(std::ceil(textWidth)) + textMargin, capSize), capSize};
}

void KeyCapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PanelText::wash(palette(), edgeAlpha), 1));
    painter.setBrush(PanelText::wash(palette(), fillAlpha));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QFontMetricsF metrics(capFont());
    const double x = std::round((width() - metrics.horizontalAdvance(text_)) / 2);
    const double y = std::round((height() - metrics.height()) / 2);
    painter.setFont(capFont());
    painter.setPen(PanelText::color(palette(), PanelText::Tone::label));
    painter.drawText(QPointF(x, y + metrics.ascent()), text_);
}

} // namespace kestrova::ui::help
