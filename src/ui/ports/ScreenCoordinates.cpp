/*
 * Flips rectangles between a y-up space and Qt's y-down one by measuring from the primary screen's
 * lower edge, the same way in both directions.
 */
#include "ui/ports/ScreenCoordinates.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace kestrova::ui {

namespace {

int wholePixels(double value) {
    return static_cast<int>(std::round(value));
}

} // namespace

ScreenCoordinates ScreenCoordinates::current() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return ScreenCoordinates(primary == nullptr ? QRect() : primary->geometry());
}

QRect ScreenCoordinates::toQt(const platform::AXRect& frame) const {
    // Summed by hand because QRect::bottom() returns y + height - 1, one short of the edge.
    const double bottom = primary_.y() + primary_.height();
    // With a 1080-high screen at (0, 0), a frame at y 100 and 200 high gets the top 1080 - 100 -
    // 200 = 780.
    return {wholePixels(primary_.x() + frame.origin.x),
            wholePixels(bottom - frame.origin.y - frame.size.height), wholePixels(frame.size.width),
            wholePixels(frame.size.height)};
}

platform::AXRect ScreenCoordinates::fromQt(const QRect& rect) const {
    const double bottom = primary_.y() + primary_.height();
    return {{double(rect.x() - primary_.x()), bottom - rect.y() - rect.height()},
            {double(rect.width()), double(rect.height())}};
}

} // namespace kestrova::ui
