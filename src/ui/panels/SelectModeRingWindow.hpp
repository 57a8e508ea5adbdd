#pragma once

#include "platform/ax/AXValue.hpp"

#include <QWidget>
#include <optional>

namespace kestrova::ui {

/// The ring around the message-list row that holds the Select Mode cursor: one transparent window
/// that never takes focus or clicks, so Mail's list keeps working under it. Each report of the row
/// moves the one window; a report without a row hides it. The window is cut to the ring's strokes,
/// so the row shows inside it on a display without a compositor too.
class SelectModeRingWindow final : public QWidget {
public:
    SelectModeRingWindow();

    /// The row in screen points, origin at the bottom left of the primary screen; nothing hides
    /// the ring.
    void showRing(const std::optional<platform::AXRect>& row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace kestrova::ui
