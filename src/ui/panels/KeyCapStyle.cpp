/*
 * Draws a key cap's fill and border along one shared rounded path.
 */
#include "ui/panels/KeyCapStyle.hpp"

#include <QPainterPath>

namespace kestrova::ui::KeyCapStyle {

void paintFrame(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill,
                const QPen& edge) {
    // Half the pen's width lies outside its path: with a pen 2 wide, bounds of 20 by 20 give a
    // path of 18 by 18.
    const double inset = edge.widthF() / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, edge);
}

} // namespace kestrova::ui::KeyCapStyle
