/*
 * Sizes, places and shows the panel's window through the view. Toasts and legends both pass
 * through present, which turns the measured content size into a window frame and raises the
 * generation; the bar comes afterwards, because its width is taken from the frame last placed.
 * Hiding is a fade followed by a delayed order-out, which is skipped when the generation has moved
 * in between.
 */
#include "app/feedback/FeedbackPanel.hpp"

#include "app/panels/PanelPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova {

FeedbackPanel::FeedbackPanel(std::shared_ptr<FeedbackPanelView> view, Ports ports)
    : view_(std::move(view)), ports_(std::move(ports)) {}

std::shared_ptr<FeedbackPanel> FeedbackPanel::make(std::shared_ptr<FeedbackPanelView> view, Ports ports) {
    return std::shared_ptr<FeedbackPanel>(new FeedbackPanel(std::move(view), std::move(ports)));
}

void FeedbackPanel::show(const Toast& toast, const std::optional<platform::AXRect>& anchor) {
    present(view_->layOutToast(toast), toastInsets, true, anchor);
    view_->removeBar();
}

void FeedbackPanel::showHUD(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items, double timeout,
                            const std::optional<platform::AXRect>& anchor) {
    // Stays infinite when there is no area or no screen under it, so the row is then not wrapped.
    double widest = std::numeric_limits<double>::infinity();
    if (const std::optional<platform::AXRect> placed = area(anchor)) {
        const std::vector<Screen> screens = ports_.screens->screens();
        const auto screen = std::find_if(screens.begin(), screens.end(), [&](const Screen& candidate) {
            return PanelPlacement::intersects(candidate.frame, *placed);
        });
        if (screen != screens.end()) {
            // Takes off both margins and both insets: a visible frame 1440 points wide, with
            // margins of 8 and insets of 14, leaves 1440 - 16 - 28 = 1396 for the row.
            widest = screen->visibleFrame.size.width - 2 * PanelPlacement::screenMargin - legendInsets.left -
                     legendInsets.right;
        }
    }
    present(view_->layOutLegend(lead, items, widest), legendInsets, false, anchor);
    runBar(timeout);
}

std::optional<platform::AXRect> FeedbackPanel::area(const std::optional<platform::AXRect>& anchor) const {
    if (anchor) {
        return anchor;
    }
    if (const std::optional<Screen> main = ports_.screens->mainScreen()) {
        return main->visibleFrame;
    }
    return std::nullopt;
}

void FeedbackPanel::hide() {
    const int presented = generation_;
    view_->fadeOut(fadeSeconds);
    ports_.schedule->after(fadeSeconds, [weak = weak_from_this(), presented] {
        const auto panel = weak.lock();
        if (panel && panel->generation_ == presented) {
            panel->view_->orderOut();
        }
    });
}

platform::AXRect FeedbackPanel::frame(const platform::AXRect& area, const platform::AXSize& size,
                                      const std::vector<Screen>& screens) {
    double x = std::round(area.origin.x + area.size.width / 2 - size.width / 2);
    const double y = std::round(area.origin.y + bottomInset);
    const auto screen = std::find_if(screens.begin(), screens.end(), [&](const Screen& candidate) {
        return PanelPlacement::intersects(candidate.frame, area);
    });
    if (screen != screens.end()) {
        const platform::AXRect& visible = screen->visibleFrame;
        const double lo = visible.origin.x + PanelPlacement::screenMargin;
        const double hi = visible.origin.x + visible.size.width - size.width - PanelPlacement::screenMargin;
        // The inner max keeps the upper bound from falling below the lower one when the panel is
        // too wide: with a visible frame from 0 to 300 and a width of 320, lo is 8 and hi is -28,
        // so x becomes 8.
        x = std::min(std::max(x, lo), std::max(lo, hi));
    }
    return {{x, y}, size};
}

void FeedbackPanel::present(const platform::AXSize& fitting, const PanelInsets& insets, bool capsule,
                            const std::optional<platform::AXRect>& anchor) {
    // Raised before the early return below, so an order-out still pending from hide is dropped
    // even when there is no area to place the panel over.
    ++generation_;
    const platform::AXSize size{std::ceil(fitting.width + insets.left + insets.right),
                                std::ceil(fitting.height + insets.top + insets.bottom)};
    // Half the height gives a capsule fully round ends: content 20 high with insets of 9 makes 38,
    // so a radius of 19.
    view_->setShape(insets, capsule ? size.height / 2 : legendRadius);
    const std::optional<platform::AXRect> placedOver = area(anchor);
    if (!placedOver) {
        return;
    }
    const platform::AXRect placed = frame(*placedOver, size, ports_.screens->screens());
    width_ = placed.size.width;
    view_->setFrame(placed);
    view_->setAlpha(1);
    view_->orderFront();
}

void FeedbackPanel::runBar(double timeout) {
    // Removed first, so an old bar does not stay when motion is reduced or no width is left.
    view_->removeBar();
    const double width = width_ - 2 * barMargin;
    if (ports_.preferences->reduceMotion() || width <= 0) {
        return;
    }
    view_->runBar(width, timeout);
}

} // namespace kestrova
