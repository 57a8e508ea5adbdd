#pragma once

// A coach card window that records what the card asks of it, with a fitting height per content
// that a test sets, and buttons a test presses.

#include "app/onboarding/CoachCardView.hpp"
#include "support/app/Journal.hpp"

#include <fmt/format.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

class FakeCoachCardView final : public CoachCardView {
public:
    /// The fitting height of whatever the card shows.
    double height = 150;
    /// The state of the updates checkbox, while the login question shows.
    bool updatesOn = true;
    bool visible = false;
    std::optional<CoachContent> built;
    std::optional<platform::AXRect> frame;
    std::string accessibilityLabel;
    int rebuilds = 0;
    int shadowRefreshes = 0;
    Actions actions;
    /// Where each build and each hiding is noted, when set.
    Journal* journal = nullptr;

    void setActions(Actions given) override { actions = std::move(given); }
    void rebuild(const CoachContent& content) override {
        built = content;
        updatesOn = true;
        ++rebuilds;
        const auto* step = std::get_if<CoachContent::Step>(&content.value);
        note(step ? fmt::format("card {} of {}", step->position + 1, step->steps.size()) : "card login");
    }
    double fittingHeight() override { return height; }
    void setFrame(const platform::AXRect& given) override { frame = given; }
    bool isVisible() const override { return visible; }
    void orderFrontRegardless() override { visible = true; }
    void orderOut() override {
        visible = false;
        note("card hidden");
    }
    bool installsUpdates() const override {
        return built && std::holds_alternative<CoachContent::LoginQuestion>(built->value) && updatesOn;
    }
    void setAccessibilityLabel(const std::string& label) override { accessibilityLabel = label; }
    bool hasShadow() const override { return true; }
    void invalidateShadow() override { ++shadowRefreshes; }

private:
    void note(std::string line) const {
        if (journal != nullptr) {
            journal->note(std::move(line));
        }
    }
};

} // namespace kestrova::fixtures
