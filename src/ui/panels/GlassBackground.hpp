#pragma once

#include <QPainterPath>
#include <QWidget>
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
    /// When the background fills its window, cuts the window to the rounded shape.
    void cutWindowToShape();

    double cornerRadius_;
    QWidget* content_;
};

} // namespace kestrova::ui
