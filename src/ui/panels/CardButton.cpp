/*
 * Replaces the platform's button drawing with a rounded fill and a centred title, leaving click
 * handling to QPushButton. Whether the button is prominent is fixed at construction and decides
 * its font weight and colours, while the pressed state is read afresh at every paint.
 */
#include "ui/panels/CardButton.hpp"

#include <QPainter>
#include <QPainterPath>

namespace kestrova::ui {

namespace {

/// A secondary title against the label colour, and a pressed secondary button's fill.
constexpr double secondaryAlpha = 0.6;
constexpr double pressedAlpha = 0.1;
/// How much darker a pressed prominent button is, in percent.
constexpr int pressedDarker = 120;

QColor labelWash(const QPalette& palette, double alpha) {
    QColor result = palette.color(QPalette::WindowText);
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

} // namespace

CardButton::CardButton(const QString& title, bool prominent, QWidget* parent)
    : QPushButton(title, parent), prominent_(prominent) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    QFont titleFont = font();
    titleFont.setPixelSize(fontPoints);
    titleFont.setWeight(prominent ? QFont::DemiBold : QFont::Normal);
    setFont(titleFont);
    // Layouts neither stretch nor squeeze the button, so sizeHint() decides its size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CardButton::sizeHint() const {
    // Measured in the font the constructor set: a title 60 wide gives a button 88 by 30.
    return {fontMetrics().horizontalAdvance(text()) + sidePadding, height};
}

QColor CardButton::background() const {
    if (prominent_) {
        const QColor accent = palette().color(QPalette::Highlight);
        // The factor divides the colour's brightness by 1.2, so a value of 240 becomes 200.
        return isDown() ? accent.darker(pressedDarker) : accent;
    }
    return isDown() ? labelWash(palette(), pressedAlpha) : QColor(Qt::transparent);
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, background());
    painter.setPen(prominent_ ? QColor(Qt::white) : labelWash(palette(), secondaryAlpha));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kestrova::ui
