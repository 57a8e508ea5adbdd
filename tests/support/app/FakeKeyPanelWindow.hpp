#pragma once

#include "app/panels/KeyPanelWindow.hpp"

#include <fmt/format.h>
#include <functional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// A panel window that records what it was asked, one line per call ("front", "field", "alpha 0",
/// "out", or "out without handing back" when the closing brought another window forward,
/// "frame 10 20 300 200", "shadow"). It takes the keyboard when made key unless the test
/// says it cannot; the test can also take the keyboard away.
class FakeKeyPanelWindow final : public KeyPanelWindow {
public:
    bool canBecomeKey = true;
    bool key = false;
    bool shadow = true;
    bool visible = false;
    std::function<void()> onCancel;
    std::function<void()> onHidden;
    std::vector<std::string> calls;

    void orderFrontAndMakeKey() override {
        calls.push_back("front");
        key = canBecomeKey;
        visible = true;
    }
    bool isKey() const override { return key; }
    void orderOut(bool handBack) override {
        calls.push_back(handBack ? "out" : "out without handing back");
        hide();
    }
    /// What the desktop does when it dismisses the panel: no "out" line, the hook all the same.
    void hide() {
        key = false;
        visible = false;
        if (onHidden) {
            onHidden();
        }
    }
    bool isVisible() const override { return visible; }
    void setAlpha(double alpha) override { calls.push_back(fmt::format("alpha {}", alpha)); }
    void setFrame(const platform::AXRect& frame) override {
        calls.push_back(fmt::format("frame {} {} {} {}", frame.origin.x, frame.origin.y, frame.size.width,
                                    frame.size.height));
    }
    void focusField() override { calls.push_back("field"); }
    void typeKey(const KeyEvent& event) override { calls.push_back("typed " + event.characters); }
    bool hasShadow() const override { return shadow; }
    void invalidateShadow() override { calls.push_back("shadow"); }
    void setOnCancel(std::function<void()> cancel) override { onCancel = std::move(cancel); }
    void setOnHidden(std::function<void()> hidden) override { onHidden = std::move(hidden); }
};

} // namespace kestrova::fixtures
