/*
 * Adapts the CoachCard interface to one CoachCardPanel: each show method builds a CoachContent and
 * passes it on with the frame to stand over, and the setters put their callbacks in the panel's
 * own fields. The panel holds what is shown and whom to call; this class keeps nothing but its
 * share of the panel.
 */
#pragma once

// The onboarding controller's coach card on the coach card panel.

#include "app/onboarding/CoachCard.hpp"
#include "app/onboarding/CoachCardPanel.hpp"

#include <memory>

namespace kestrova {

class PanelCoachCard final : public CoachCard {
public:
    explicit PanelCoachCard(std::shared_ptr<CoachCardPanel> panel) : panel_(std::move(panel)) {}

    void showStep(std::size_t index, const std::vector<TourStep>& steps,
                  const platform::AXRect& over) override {
        panel_->show(CoachContent::step(index, steps), over);
    }
    void showLoginQuestion(const platform::AXRect& over) override {
        panel_->show(CoachContent::loginQuestion(), over);
    }
    void hide() override { panel_->orderOut(); }
    // Drops the panel's content as well, where hide() only orders the panel out.
    void clear() override {
        panel_->clearContent();
        panel_->orderOut();
    }
    void setOnSkip(std::function<void()> skip) override { panel_->onSkip = std::move(skip); }
    void setOnLoginAnswer(std::function<void(bool, bool)> answer) override {
        panel_->onLoginAnswer = std::move(answer);
    }

private:
    std::shared_ptr<CoachCardPanel> panel_;
};

} // namespace kestrova
