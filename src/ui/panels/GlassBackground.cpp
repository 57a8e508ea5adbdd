#include "ui/panels/GlassBackground.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

// Opaque enough to read text over any window, translucent enough to show what lies beneath.
constexpr int fillAlpha = 225;
constexpr int edgeAlpha = 40;

} // namespace

GlassBackground::GlassBackground(double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), content_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
}

void GlassBackground::setCornerRadius(double cornerRadius) {
    cornerRadius_ = cornerRadius;
    cutWindowToShape();
    update();
}

QPainterPath GlassBackground::shape() const {
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(cornerRadius_, std::min(bounds.width(), bounds.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    return shape;
}

void GlassBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cutWindowToShape();
}

void GlassBackground::cutWindowToShape() {
    // X without a compositor shows the clear corners of a translucent window black; a window
    // cut to the rounded shape has none.
    QWidget* top = window();
    if (top != this && geometry() == top->rect()) {
        top->setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }
}

void GlassBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = this->shape();
    QColor fill = palette().color(QPalette::Window);
    fill.setAlpha(fillAlpha);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlpha(edgeAlpha);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

} // namespace kestrova::ui
