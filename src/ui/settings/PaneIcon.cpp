/*
 * Draws a pane's icon in layers on one transparent pixmap. paneIcon fills a rounded square with a
 * gradient of the colour from paneColor, then centres the symbol from whiteSymbol on it.
 */
#include "ui/settings/PaneIcon.hpp"

#include "ui/panels/SymbolIcons.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace kestrova::ui {

namespace {

/// The symbol recoloured white, keeping its shape.
QPixmap whiteSymbol(std::string_view symbol, int points) {
    QPixmap pixmap = SymbolIcons::icon(symbol, points).pixmap(points, points);
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha already in the pixmap and replaces only its colour, so the white
    // fill takes the symbol's shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), Qt::white);
    return pixmap;
}

} // namespace

QColor paneColor(SettingsPaneColor color) {
    using C = SettingsPaneColor;
    switch (color) {
    case C::blue:
        return {0x00, 0x7A, 0xFF};
    case C::purple:
        return {0xAF, 0x52, 0xDE};
    case C::indigo:
        return {0x58, 0x56, 0xD6};
    case C::teal:
        return {0x30, 0xB0, 0xC7};
    case C::orange:
        return {0xFF, 0x95, 0x00};
    case C::gray:
        return {0x8E, 0x8E, 0x93};
    }
    return {0x8E, 0x8E, 0x93};
}

QIcon paneIcon(SettingsPaneID pane, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = paneColor(color(pane));
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, base.lighter(115));
    gradient.setColorAt(1, base);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, size, size), 0.25 * size, 0.25 * size);
    painter.fillPath(square, gradient);
    // For size 32 the symbol is lround(17.6) = 18 across and the offset (32 - 18) / 2 = 7 on both
    // axes.
    const int symbol = static_cast<int>(std::lround(0.55 * size));
    const int offset = (size - symbol) / 2;
    painter.drawPixmap(offset, offset, whiteSymbol(symbolName(pane), symbol));
    return QIcon(pixmap);
}

} // namespace kestrova::ui
