#include "ui/panels/SelectModeRingWindow.hpp"

#include "app/panels/PanelPlacement.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QPainter>

namespace kestrova::ui {

namespace {

struct RingStroke {
    double inset;
    double radius;
    double width;
};

// The accent ring runs from the window's edge 2.5 points inward; a light line lies just inside it.
constexpr RingStroke outerRing{1.25, 6, 2.5};
constexpr RingStroke innerLine{3.25, 3.5, 1.5};
constexpr double innerLineAlpha = 0.9;

void stroke(QPainter& painter, const QRectF& bounds, const RingStroke& ring, const QColor& color) {
    painter.setPen(QPen(color, ring.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(ring.inset, ring.inset, -ring.inset, -ring.inset), ring.radius,
                            ring.radius);
}

} // namespace

SelectModeRingWindow::SelectModeRingWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SelectModeRingWindow::showRing(const std::optional<platform::AXRect>& row) {
    if (!row) {
        hide();
        return;
    }
    setGeometry(ScreenCoordinates::current().toQt(PanelPlacement::ringFrame(*row)));
    update();
    show();
    raise();
}

void SelectModeRingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    stroke(painter, bounds, outerRing, palette().color(QPalette::Highlight));
    QColor white(Qt::white);
    white.setAlphaF(innerLineAlpha);
    stroke(painter, bounds, innerLine, white);
}

} // namespace kestrova::ui
