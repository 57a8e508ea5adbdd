#include "ui/panels/SelectModeRingWindow.hpp"

#include "app/panels/PanelPlacement.hpp"
#include "ui/panels/WindowManager.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>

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

/// The rounded rectangle `inset` inside `bounds` whose corners follow a stroke's edge that far in.
QRegion roundedArea(const QRectF& bounds, const RingStroke& ring, double inset) {
    const double radius = std::max(0.0, ring.radius - (inset - ring.inset));
    QPainterPath area;
    area.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    return QRegion(area.toFillPolygon().toPolygon());
}

/// The pixels the strokes cover: from the window's edge to the inner line's inner edge.
QRegion strokesArea(const QRect& rect) {
    const QRectF bounds(rect);
    const double outside = outerRing.inset - outerRing.width / 2;
    const double inside = innerLine.inset + innerLine.width / 2;
    return roundedArea(bounds, outerRing, outside) - roundedArea(bounds, innerLine, inside);
}

} // namespace

SelectModeRingWindow::SelectModeRingWindow()
    : QWidget(nullptr,
              WindowManager::panelFlags(PanelRole::selectModeRing,
                                        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // What tells the ring apart from the other untitled windows to someone reading the screen's
    // window list.
    setWindowRole(QStringLiteral("selectModeRing"));
    WindowManager::floatOverMail(*this, PanelRole::selectModeRing);
}

void SelectModeRingWindow::showRing(const std::optional<platform::AXRect>& row) {
    if (!row) {
        hide();
        return;
    }
    WindowManager::place(*this, ScreenCoordinates::current().toQt(PanelPlacement::ringFrame(*row)));
    update();
    show();
    raise();
}

void SelectModeRingWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor the clear inside of a translucent window shows black; a window cut to
    // the strokes leaves the row beneath it in view.
    setMask(strokesArea(rect()));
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
