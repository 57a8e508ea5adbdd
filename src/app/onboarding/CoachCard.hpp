#pragma once

// The coach card over Mail's window as onboarding drives it: a tour step or the login question.

#include "core/onboarding/TourStep.hpp"
#include "platform/ax/AXValue.hpp"

#include <functional>
#include <vector>

namespace kestrova {

class CoachCard {
public:
    virtual ~CoachCard() = default;

    /// Shows step `index` of `steps` over Mail's window; rebuilt and announced only when it changed.
    virtual void showStep(std::size_t index, const std::vector<TourStep>& steps,
                          const platform::AXRect& over) = 0;
    virtual void showLoginQuestion(const platform::AXRect& over) = 0;
    /// Orders the card out, keeping what it shows for its return.
    virtual void hide() = 0;
    /// Orders the card out and forgets what it showed, so the next content is built and announced.
    virtual void clear() = 0;
    /// "Skip tour".
    virtual void setOnSkip(std::function<void()> skip) = 0;
    /// "Start at Login" (true) or "Not Now" (false), with the automatic-update checkbox.
    virtual void setOnLoginAnswer(std::function<void(bool startAtLogin, bool installUpdates)> answer) = 0;
};

} // namespace kestrova
