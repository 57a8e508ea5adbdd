#include "ui/status/StatusIcon.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace kestrova::ui::StatusIcon {

namespace {

/// The pixel sizes tray hosts draw their icons at.
constexpr int sizes[] = {16, 22, 24, 32, 48, 64};
const QColor enabledBadge(0x2a, 0x6b, 0xd6);
const QColor disabledBadge(0x7c, 0x7c, 0x7c);
const QColor light(0xff, 0xff, 0xff);

QPixmap drawn(int pixels, bool enabled) {
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = pixels;
    const double line = std::max(1.0, size / 16);
    const QColor badge = enabled ? enabledBadge : disabledBadge;

    // The badge, its rim light so that it stands off a dark bar as its fill does off a light one.
    const QRectF outer(line / 2, line / 2, size - line, size - line);
    painter.setPen(QPen(light, line));
    painter.setBrush(badge);
    painter.drawRoundedRect(outer, size * 0.22, size * 0.22);

    // The keyboard: a light body with two rows of keys and a space bar cut out in the badge's colour.
    const QRectF body(size * 0.18, size * 0.3, size * 0.64, size * 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawRoundedRect(body, size * 0.06, size * 0.06);
    painter.setBrush(badge);
    const double key = body.width() / 7;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.drawRect(QRectF(body.left() + key * (1 + 2 * column),
                                    body.top() + key * (0.6 + 1.5 * row), key, key * 0.8));
        }
    }
    painter.drawRect(QRectF(body.left() + key * 2, body.bottom() - key * 1.3, key * 3, key * 0.7));

    if (!enabled) {
        // The stroke, outlined in the badge's colour so it parts from the keyboard beneath.
        QPainterPath stroke;
        stroke.moveTo(size * 0.22, size * 0.22);
        stroke.lineTo(size * 0.78, size * 0.78);
        painter.strokePath(stroke, QPen(badge, line * 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.strokePath(stroke, QPen(light, line * 1.5, Qt::SolidLine, Qt::RoundCap));
    }
    return pixmap;
}

} // namespace

QIcon icon(bool enabled) {
    QIcon icon;
    for (const int pixels : sizes) {
        icon.addPixmap(drawn(pixels, enabled));
    }
    return icon;
}

} // namespace kestrova::ui::StatusIcon
