/*
 * Compares the scroll bar's current look with the one last painted, and skips or narrows the
 * repaint when the range or the steps change. Painting takes the snapshot; value changes, and
 * anything before the first paint, go the ordinary way.
 */
#include "ui/pickers/PickerScrollBar.hpp"

#include <QStyle>
#include <QStyleOptionSlider>

namespace kestrova::ui {

namespace {

/// Room around the handle for what a style draws just outside it.
constexpr int handleMargin = 2;

} // namespace

PickerScrollBar::PickerScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

PickerScrollBar::Look PickerScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void PickerScrollBar::sliderChange(SliderChange change) {
    if ((change != SliderRangeChange && change != SliderStepsChange) || !drawn_) {
        QScrollBar::sliderChange(change);
        return;
    }
    const Look now = look();
    if (now == *drawn_) {
        return;
    }
    // With both ends unchanged only the handle differs, so one rectangle around its old and new
    // places, widened by 2 on each side, is enough.
    if (now.atMinimum == drawn_->atMinimum && now.atMaximum == drawn_->atMaximum) {
        update(
            (now.handle | drawn_->handle).adjusted(-handleMargin, -handleMargin, handleMargin, handleMargin));
        return;
    }
    // Reaching or leaving an end may alter more than the handle, so the base class handles it as
    // usual.
    QScrollBar::sliderChange(change);
}

void PickerScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    drawn_ = look();
}

} // namespace kestrova::ui
