#pragma once

#include <QScrollBar>
#include <optional>

namespace kestrova::ui {

/// A picker list's scroll bar. Nearly every keystroke changes the list's length, and with it the
/// scroll bar's range; this one repaints only what that changes on screen: nothing when the handle
/// keeps its place to the point, the handle's old and new place when only the handle moved.
class PickerScrollBar final : public QScrollBar {
public:
    PickerScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// What a range or a step changes in the drawing.
    struct Look {
        QRect handle;
        bool atMinimum;
        bool atMaximum;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    /// The look last drawn; nothing before the first drawing.
    std::optional<Look> drawn_;
};

} // namespace kestrova::ui
