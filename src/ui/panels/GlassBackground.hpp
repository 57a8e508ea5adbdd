#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QWidget>
#include <deque>
#include <limits>

namespace kestrova::ui {

/// The translucent rounded background of every panel and card: a rounded fill with a hairline
/// edge, and a content widget that the panel puts its own widgets into. A window it fills is cut
/// to its shape, so no corner of the window shows beyond it.
class GlassBackground final : public QWidget {
public:
    /// Radii the panels use.
    static constexpr double toastRadius = 12;
    static constexpr double panelRadius = 18;
    static constexpr double overlayRadius = 22;
    /// Rounds the short sides fully.
    static constexpr double capsule = std::numeric_limits<double>::infinity();

    explicit GlassBackground(double cornerRadius, QWidget* parent = nullptr);

    QWidget* contentWidget() const { return content_; }
    double cornerRadius() const { return cornerRadius_; }
    /// For panels whose shape follows their content.
    void setCornerRadius(double cornerRadius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPainterPath shape() const;
    /// Whether the background covers the whole of its window, as the panels' does.
    bool fillsWindow() const;
    /// When the background fills its window, cuts the window to the rounded shape.
    void cutWindowToShape();
    /// The fill and edge at the background's size and colours, drawn when no kept one is.
    const QImage& glass();

    double cornerRadius_;
    QWidget* content_;
    /// The fill and edge drawn at one size in two colours.
    struct Drawing {
        QImage image;
        QColor fill;
        QColor edge;
    };
    /// The last few drawings, the latest used first.
    std::deque<Drawing> drawings_;
};

} // namespace kestrova::ui
