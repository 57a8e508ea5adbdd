#pragma once

#include "app/feedback/VoiceOverTipView.hpp"

#include <functional>
#include <optional>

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
    void orderFront() override {
        visible = true;
        ++shows;
    }
    void orderOut() override { visible = false; }
    void setOnDismiss(std::function<void()> value) override { dismiss = std::move(value); }
};

} // namespace kestrova::fixtures
