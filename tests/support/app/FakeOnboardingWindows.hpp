/*
 * Stands in for the onboarding windows by writing what happens to them into one shared journal, so
 * a test can check the order across windows. Opening a window notes it, stores the callbacks in
 * public members and returns a window that notes further requests under its own name. Nothing here
 * runs those callbacks; the test calls them to play the user. The journal is held by reference and
 * must outlive the windows and the model's change callback.
 */
#pragma once

#include "app/onboarding/OnboardingWindows.hpp"
#include "support/app/Journal.hpp"

#include <fmt/format.h>
#include <memory>
#include <string>

namespace kestrova::fixtures {

inline std::string statusName(AccessibilitySheetModel::Status status) {
    switch (status) {
    case AccessibilitySheetModel::Status::off:
        return "off";
    case AccessibilitySheetModel::Status::waiting:
        return "waiting";
    case AccessibilitySheetModel::Status::on:
        return "on";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

/// A window 460 points wide on a 1440 × 900 screen with 25 points of menu bar; what it is asked
/// goes to the journal under its name.
class FakeOnboardingWindow final : public OnboardingWindow {
public:
    FakeOnboardingWindow(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    void bringForward() override { journal_.note(name_ + " forward"); }
    // Only notes the request; the `closedByUser` callback is not run from here.
    void close() override { journal_.note(name_ + " closed"); }
    // Fixed, whatever `setTopLeft` or `fitKeepingTop` was asked. It is centred across the screen:
    // (1440 - 460) / 2 = 490.
    platform::AXRect frame() const override { return {{490, 400}, {460, 300}}; }
    void setTopLeft(const platform::AXPoint& topLeft) override {
        journal_.note(fmt::format("{} top left {} {}", name_, topLeft.x, topLeft.y));
    }
    std::optional<platform::AXRect> screenVisibleFrame() const override {
        // The height is the screen less its menu bar: 900 - 25 = 875.
        return platform::AXRect{{0, 0}, {1440, 875}};
    }
    void fitKeepingTop() override { journal_.note(name_ + " fitted"); }

private:
    Journal& journal_;
    std::string name_;
};

/// Opens fake windows and keeps the actions of the last of each, so a test presses their buttons;
/// each change of the Accessibility window's model is noted as the window would show it.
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
    std::shared_ptr<OnboardingWindow>
    openAccessibility(std::shared_ptr<AccessibilitySheetModel> model,
                      std::function<void(AccessibilitySheetModel::Action)> act,
                      std::function<void()> closedByUser) override {
        journal_.note(
            fmt::format("accessibility shown {} {}", statusName(model->status()), model->doneTitle()));
        // The model is captured weakly because the callback is handed to that same model, and a
        // shared pointer could keep it alive through itself. `status` and `stuck` start as the
        // values at opening and then hold what was last noted, which is why the lambda is mutable.
        model->setOnChange([&journal = journal_, weak = std::weak_ptr<AccessibilitySheetModel>(model),
                            status = model->status(), stuck = model->stuck()]() mutable {
            const std::shared_ptr<AccessibilitySheetModel> changed = weak.lock();
            // Only differences are noted: going from off to waiting writes "accessibility
            // waiting", and another change that leaves the status at waiting writes nothing for
            // it. When both values change at once, the status line comes first.
            if (changed->status() != status) {
                status = changed->status();
                journal.note("accessibility " + statusName(status));
            }
            if (changed->stuck() != stuck) {
                stuck = changed->stuck();
                journal.note(stuck ? "accessibility stuck" : "accessibility not stuck");
            }
        });
        accessibility = std::move(act);
        accessibilityClosed = std::move(closedByUser);
        return std::make_shared<FakeOnboardingWindow>(journal_, "accessibility");
    }

    // Empty until the matching window is opened, and calling an empty one throws
    // `std::bad_function_call`. Opening the same window again replaces its pair.
    std::function<void()> welcomeContinue;
    std::function<void()> welcomeClosed;
    std::function<void(AccessibilitySheetModel::Action)> accessibility;
    std::function<void()> accessibilityClosed;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
