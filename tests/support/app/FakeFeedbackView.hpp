#pragma once

#include "app/feedback/FeedbackPanelView.hpp"

#include <fmt/format.h>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

/// A feedback window that notes every call as a line ("toast Archived", "legend g 2 items",
/// "shape 9 16 r 15", "frame 100 148 200 30", "alpha 1", "fade 0.2", "front", "out",
/// "bar 176 over 1.5", "no bar") and measures every row as `fitting`.
class FakeFeedbackView final : public FeedbackPanelView {
public:
    platform::AXSize fitting{168, 12};
    std::vector<std::string> calls;
    bool ordered = false;
    double alpha = 0;
    /// The widest the last legend could be.
    double legendWidest = 0;

    /// The calls since the last take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    platform::AXSize layOutToast(const Toast& toast) override {
        calls.push_back("toast " + toast.text);
        return fitting;
    }
    platform::AXSize layOutLegend(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items,
                                  double widest) override {
        calls.push_back(fmt::format("legend {} {} items", lead.keys, items.size()));
        legendWidest = widest;
        return fitting;
    }
    void setShape(const PanelInsets& insets, double cornerRadius) override {
        calls.push_back(fmt::format("shape {} {} r {}", insets.top, insets.left, cornerRadius));
    }
    void setFrame(const platform::AXRect& frame) override {
        calls.push_back(fmt::format("frame {} {} {} {}", frame.origin.x, frame.origin.y, frame.size.width,
                                    frame.size.height));
    }
    void setAlpha(double value) override {
        alpha = value;
        calls.push_back(fmt::format("alpha {}", value));
    }
    void fadeOut(double seconds) override {
        alpha = 0;
        calls.push_back(fmt::format("fade {}", seconds));
    }
    void orderFront() override {
        ordered = true;
        calls.push_back("front");
    }
    void orderOut() override {
        ordered = false;
        calls.push_back("out");
    }
    void runBar(double width, double seconds) override {
        calls.push_back(fmt::format("bar {} over {}", width, seconds));
    }
    void removeBar() override { calls.push_back("no bar"); }
};

} // namespace kestrova::fixtures
