#pragma once

#include "app/feedback/VoiceOverTipView.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova::fixtures {

/// A tip card of the height a test gives, remembering where it was put and whether it is in.
class FakeVoiceOverTipView final : public VoiceOverTipView {
public:
    std::optional<double> height = 141;
    std::optional<platform::AXRect> frame;
    bool visible = false;
    int shows = 0;
    std::function<void()> dismiss;

    std::optional<double> layOut() override { return height; }
    void setFrame(const platform::AXRect& value) override { frame = value; }
    bool isVisible() const override { return visible; }
    void orderFrontRegardless() override {
        visible = true;
        ++shows;
    }
    void orderOut() override { visible = false; }
    void setAccessibilityLabel(const std::string&) override {}
    bool hasShadow() const override { return false; }
    void invalidateShadow() override {}
    void setOnDismiss(std::function<void()> value) override { dismiss = std::move(value); }
};

} // namespace kestrova::fixtures
