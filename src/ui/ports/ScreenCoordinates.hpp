#pragma once

#include "platform/ax/AXValue.hpp"

#include <QRect>

namespace kestrova::ui {

/// Converts between the coordinates placement works in (points, origin at the bottom left of the
/// primary screen, y up) and Qt's (origin at the top left of the primary screen, y down). Windows
/// convert once, where a frame meets Qt.
class ScreenCoordinates {
public:
    explicit ScreenCoordinates(QRect primaryGeometry) : primary_(primaryGeometry) {}
    /// Over the primary screen as Qt has it now; an empty one when there is no screen.
    static ScreenCoordinates current();

    /// Whole points, rounded half away from zero.
    QRect toQt(const platform::AXRect& frame) const;
    platform::AXRect fromQt(const QRect& rect) const;

private:
    QRect primary_;
};

} // namespace kestrova::ui
