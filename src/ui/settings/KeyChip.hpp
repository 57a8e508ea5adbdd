#pragma once

#include "app/settings/KeyChipState.hpp"

#include <QAbstractButton>
#include <functional>

class QPainter;

namespace kestrova::ui {

/// A key cap of the Keymap and Quick Filing panes, drawn from its state. A chip with an action is
/// a button that runs it; one without does nothing when clicked and takes no focus.
class KeyChip final : public QAbstractButton {
public:
    explicit KeyChip(QWidget* parent = nullptr);

    /// Redraws only when the state differs.
    void setState(const KeyChipState& state);
    const KeyChipState& state() const { return state_; }
    void setAction(std::function<void()> action);
    /// Adds the context-menu item "Change Key…", which does what a click does.
    void offerChangeKey();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeyChipState state_;
    std::function<void()> action_;
};

/// The look both chips share: the callout font in its semibold weight, 8 points of padding on each
/// side, at least 24 by 22 points.
namespace ChipLook {
QFont font(const QWidget& chip);
QSize size(const QWidget& chip, const QString& text);
/// The rounded rectangle with its border drawn inside the edge.
void paintFrame(QPainter& painter, const QRectF& bounds, const QColor& fill, const QPen& border);
} // namespace ChipLook

} // namespace kestrova::ui
