/*
 * A pill that draws nothing: calls from the code under test land in public fields, and the test
 * reads or presets those same fields. `layOut` returns `size` whatever the texts are, so a test
 * decides the measurement, including none at all. Showing and hiding only flip `visible`; the
 * texts and the last frame stay readable after `orderOut`.
 */
#pragma once

#include "app/status/ProblemPillView.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova::fixtures {

/// A pill of the size a test gives, remembering its texts, where it was put and whether it is in.
class FakeProblemPillView final : public ProblemPillView {
public:
    std::optional<platform::AXSize> size = platform::AXSize{320, 34};
    std::string message;
    std::string accessibilityLabel;
    std::optional<std::string> button;
    std::optional<platform::AXRect> frame;
    bool visible = false;
    std::function<void()> click;

    void setTexts(const std::string& text, const std::optional<std::string>& actionTitle) override {
        message = text;
        button = actionTitle;
    }
    std::optional<platform::AXSize> layOut() override { return size; }
    void setFrame(const platform::AXRect& value) override { frame = value; }
    bool isVisible() const override { return visible; }
    void orderFrontRegardless() override { visible = true; }
    void orderOut() override { visible = false; }
    void setAccessibilityLabel(const std::string& label) override { accessibilityLabel = label; }
    bool hasShadow() const override { return false; }
    void invalidateShadow() override {}
    // Keeps the handler without running it; a test presses the pill by calling `click`, which
    // throws `std::bad_function_call` if no handler was set.
    void setOnClick(std::function<void()> value) override { click = std::move(value); }
};

} // namespace kestrova::fixtures
