#include "ui/panels/GlassBackground.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

// Opaque enough to read text over any window, translucent enough to show what lies beneath.
constexpr int fillAlpha = 225;
constexpr int glassEdgeAlpha = 40;
/// Sizes whose drawing is kept.
constexpr std::size_t keptDrawings = 4;

} // namespace

GlassBackground::GlassBackground(double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), content_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
}

void GlassBackground::setCornerRadius(double cornerRadius) {
    cornerRadius_ = cornerRadius;
    drawings_.clear();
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
    if (fillsWindow()) {
        window()->setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }
}

bool GlassBackground::fillsWindow() const {
    const QWidget* top = window();
    return top != this && geometry() == top->rect();
}

const QImage& GlassBackground::glass() {
    const QColor fill = palette().color(QPalette::Window);
    const QColor edge = palette().color(QPalette::WindowText);
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const auto same = [&](const Drawing& drawn) {
        return drawn.image.size() == pixels && drawn.image.devicePixelRatio() == ratio &&
               drawn.fill == fill && drawn.edge == edge;
    };
    if (const auto found = std::ranges::find_if(drawings_, same); found != drawings_.end()) {
        std::rotate(drawings_.begin(), found, found + 1);
        return drawings_.front().image;
    }
    if (drawings_.size() == keptDrawings) {
        drawings_.pop_back();
    }
    Drawing& drawn =
        drawings_.emplace_front(Drawing{QImage(pixels, QImage::Format_ARGB32_Premultiplied), fill, edge});
    drawn.image.setDevicePixelRatio(ratio);
    drawn.image.fill(Qt::transparent);
    QPainter painter(&drawn.image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = this->shape();
    QColor translucentFill = fill;
    translucentFill.setAlpha(fillAlpha);
    QColor translucentEdge = edge;
    translucentEdge.setAlpha(glassEdgeAlpha);
    painter.fillPath(shape, translucentFill);
    painter.setPen(QPen(translucentEdge, 1));
    painter.drawPath(shape);
    return drawn.image;
}

void GlassBackground::paintEvent(QPaintEvent* event) {
    // Drawn once a size and copied from then on: filling the rounded shape anew for every row a
    // keystroke repaints costs more than the row itself. A panel that follows its rows goes back
    // and forth between a few heights as the user types and erases, so the last few are kept.
    const QImage& glass = this->glass();
    QPainter painter(this);
    // Where the window system keeps no transparency for the window (the offscreen platform, a
    // screen without an alpha visual), nothing clears a repainted part first; cleared here, the old
    // text does not show through the glass.
    const bool clear = fillsWindow() && window()->testAttribute(Qt::WA_TranslucentBackground);
    // Each dirty rectangle apart: a fill or a copy under a rectangular clip is a plain one.
    for (const QRect& rect : event->region()) {
        painter.setClipRect(rect);
        if (clear) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        painter.drawImage(QPointF(0, 0), glass);
    }
}

} // namespace kestrova::ui
