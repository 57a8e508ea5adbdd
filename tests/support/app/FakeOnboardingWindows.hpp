#pragma once

#include "app/onboarding/CoachCard.hpp"
#include "app/onboarding/OnboardingWindows.hpp"
#include "support/app/Journal.hpp"

#include <fmt/format.h>
#include <memory>
#include <string>

namespace kestrova::fixtures {

inline std::string statusName(AccessibilityWindow::Status status) {
    switch (status) {
    case AccessibilityWindow::Status::off:
        return "off";
    case AccessibilityWindow::Status::waiting:
        return "waiting";
    case AccessibilityWindow::Status::on:
        return "on";
    }
    return "?";
}

/// A window 460 points wide on a 1440 × 900 screen with 25 points of menu bar; what it is asked
/// goes to the journal under its name.
class FakeOnboardingWindow final : public AccessibilityWindow {
public:
    FakeOnboardingWindow(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    void bringForward() override { journal_.note(name_ + " forward"); }
    void close() override { journal_.note(name_ + " closed"); }
    platform::AXRect frame() const override { return {{490, 400}, {460, 300}}; }
    void setTopLeft(const platform::AXPoint& topLeft) override {
        journal_.note(fmt::format("{} top left {} {}", name_, topLeft.x, topLeft.y));
    }
    std::optional<platform::AXRect> screenVisibleFrame() const override {
        return platform::AXRect{{0, 0}, {1440, 875}};
    }
    void setStatus(Status status) override { journal_.note(name_ + " " + statusName(status)); }
    void setStuck(bool stuck) override { journal_.note(name_ + (stuck ? " stuck" : " not stuck")); }

private:
    Journal& journal_;
    std::string name_;
};

/// Opens fake windows and keeps the actions of the last of each, so a test presses their buttons.
class FakeOnboardingWindows final : public OnboardingWindows {
public:
    explicit FakeOnboardingWindows(Journal& journal) : journal_(journal) {}

    std::shared_ptr<OnboardingWindow> openWelcome(std::function<void()> cont,
                                                  std::function<void()> closedByUser) override {
        journal_.note("welcome shown");
        welcomeContinue = std::move(cont);
        welcomeClosed = std::move(closedByUser);
        return std::make_shared<FakeOnboardingWindow>(journal_, "welcome");
    }
    std::shared_ptr<AccessibilityWindow> openAccessibility(AccessibilityWindow::Status status,
                                                           const std::string& doneTitle,
                                                           AccessibilityActions actions,
                                                           std::function<void()> closedByUser) override {
        journal_.note(fmt::format("accessibility shown {} {}", statusName(status), doneTitle));
        accessibility = std::move(actions);
        accessibilityClosed = std::move(closedByUser);
        return std::make_shared<FakeOnboardingWindow>(journal_, "accessibility");
    }

    std::function<void()> welcomeContinue;
    std::function<void()> welcomeClosed;
    AccessibilityActions accessibility;
    std::function<void()> accessibilityClosed;

private:
    Journal& journal_;
};

/// A coach card that notes what it shows and keeps its two callbacks.
class FakeCoachCard final : public CoachCard {
public:
    explicit FakeCoachCard(Journal& journal) : journal_(journal) {}

    void showStep(std::size_t index, const std::vector<TourStep>& steps, const platform::AXRect&) override {
        journal_.note(fmt::format("card {} of {}", index + 1, steps.size()));
    }
    void showLoginQuestion(const platform::AXRect&) override { journal_.note("card login"); }
    void hide() override { journal_.note("card hidden"); }
    void clear() override { journal_.note("card cleared"); }
    void setOnSkip(std::function<void()> value) override { skip = std::move(value); }
    void setOnLoginAnswer(std::function<void(bool, bool)> value) override { answer = std::move(value); }

    std::function<void()> skip;
    std::function<void(bool, bool)> answer;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
