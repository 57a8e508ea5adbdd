#pragma once

// What the feedback panel needs of its click-through window: content it lays out and measures,
// the window's frame, alpha and order, and the legend's countdown bar.

#include "core/feedback/PrefixLegend.hpp"
#include "core/feedback/Toast.hpp"
#include "platform/ax/AXValue.hpp"

#include <vector>

namespace kestrova {

/// Space between the panel's edges and its content, in points.
struct PanelInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const PanelInsets&) const = default;
};

class FeedbackPanelView {
public:
    virtual ~FeedbackPanelView() = default;

    /// Replaces the content with the toast's row and answers the row's fitting size.
    virtual platform::AXSize layOutToast(const Toast& toast) = 0;
    /// Replaces the content with the legend's row, wrapped into lines no wider than `widest`
    /// points where it would be wider, and answers its fitting size.
    virtual platform::AXSize layOutLegend(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items,
                                          double widest) = 0;
    /// Pins the content `insets` in from the top left and rounds the background's corners.
    virtual void setShape(const PanelInsets& insets, double cornerRadius) = 0;
    /// In points with the origin at the bottom left of the primary screen.
    virtual void setFrame(const platform::AXRect& frame) = 0;
    /// At once, stopping a fade in progress; 0 is transparent, 1 opaque.
    virtual void setAlpha(double alpha) = 0;
    /// Fades the window to transparent over `seconds`; it stays ordered in. Where the desktop
    /// draws no fade, the window goes at once.
    virtual void fadeOut(double seconds) = 0;
    /// In front of other windows without activating the application.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    /// Runs the countdown bar, `width` points wide, down to nothing over `seconds`.
    virtual void runBar(double width, double seconds) = 0;
    virtual void removeBar() = 0;
};

} // namespace kestrova
