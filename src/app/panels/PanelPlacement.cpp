/*
 * Computes frames for pickers, ordinary windows and the ring from plain rectangles, keeping no
 * state. Pickers and windows are first matched to a screen through `screenOf`, then limited to its
 * visible frame; the ring follows its row alone.
 */
#include "app/panels/PanelPlacement.hpp"

#include <algorithm>
#include <cmath>

namespace kestrova::PanelPlacement {

namespace {

double maxX(const platform::AXRect& rect) {
    return rect.origin.x + rect.size.width;
}
// The top edge, as y grows upwards here.
double maxY(const platform::AXRect& rect) {
    return rect.origin.y + rect.size.height;
}
double midX(const platform::AXRect& rect) {
    return rect.origin.x + rect.size.width / 2;
}
double midY(const platform::AXRect& rect) {
    return rect.origin.y + rect.size.height / 2;
}

} // namespace

std::optional<Screen> screenOf(const platform::AXRect& rect, const std::vector<Screen>& screens,
                               const std::optional<Screen>& mainScreen) {
    for (const Screen& screen : screens) {
        // List order decides, not the larger share: a window mostly on the second screen but
        // touching into the first gets the first.
        if (intersects(screen.frame, rect)) {
            return screen;
        }
    }
    return mainScreen;
}

bool intersects(const platform::AXRect& a, const platform::AXRect& b) {
    // The overlap runs from the larger start to the smaller end. Spans 0 to 100 and 100 to 200
    // give 100 < 100, so touching fails, as does an empty rectangle.
    return std::max(a.origin.x, b.origin.x) < std::min(maxX(a), maxX(b)) &&
           std::max(a.origin.y, b.origin.y) < std::min(maxY(a), maxY(b));
}

std::optional<platform::AXRect> pickerFrame(const std::optional<platform::AXRect>& mailWindowFrame,
                                            const std::vector<Screen>& screens,
                                            const std::optional<Screen>& mainScreen, double width,
                                            double height, double fullHeight) {
    std::optional<platform::AXRect> anchor = mailWindowFrame;
    if (!anchor && mainScreen) {
        anchor = mainScreen->visibleFrame;
    }
    if (!anchor) {
        return std::nullopt;
    }
    double x = midX(*anchor) - width / 2;
    // Taken from `fullHeight`, so the top edge holds still as the panel grows downwards. With the
    // middle at 450 and a full height of 400 the top is 650; a height of 300 puts the origin at
    // 350, one of 400 at 250.
    double top = midY(*anchor) + fullHeight / 2;
    if (const std::optional<Screen> screen = screenOf(*anchor, screens, mainScreen)) {
        const platform::AXRect& visible = screen->visibleFrame;
        // In this order, so that the right and bottom margins win when the panel does not fit.
        top = std::min(top, maxY(visible) - screenMargin);
        x = std::max(x, visible.origin.x + screenMargin);
        top = std::max(top, visible.origin.y + height + screenMargin);
        // A panel 1500 wide on a visible frame from 0 to 1440 gets 8 from the left margin, then
        // -68 here, and so overhangs on the left.
        x = std::min(x, maxX(visible) - width - screenMargin);
    }
    return platform::AXRect{{std::round(x), std::round(top - height)}, {width, height}};
}

platform::AXRect windowFrame(const platform::AXRect& frame, const std::vector<Screen>& screens,
                             const std::optional<Screen>& mainScreen) {
    const std::optional<Screen> screen = screenOf(frame, screens, mainScreen);
    if (!screen) {
        return frame;
    }
    const platform::AXRect& visible = screen->visibleFrame;
    // Shrinking comes first: `std::clamp` needs a lower bound no greater than its upper one, which
    // a frame larger than the screen would break.
    const platform::AXSize size{std::min(frame.size.width, visible.size.width),
                                std::min(frame.size.height, visible.size.height)};
    return {{std::clamp(frame.origin.x, visible.origin.x, maxX(visible) - size.width),
             std::clamp(frame.origin.y, visible.origin.y, maxY(visible) - size.height)},
            size};
}

platform::AXRect ringFrame(const platform::AXRect& row) {
    // Rounding outwards after the inset: a row at x 10.5, 300 wide, gives 11 to 310; one at y
    // 20.25, 24 high, gives 20 to 45.
    const double left = std::floor(row.origin.x + 1);
    const double right = std::ceil(maxX(row) - 1);
    const double bottom = std::floor(row.origin.y);
    const double top = std::ceil(maxY(row));
    return {{left, bottom}, {right - left, top - bottom}};
}

} // namespace kestrova::PanelPlacement
