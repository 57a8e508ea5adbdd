#pragma once

// Onboarding's two windows on the desktop: each hosts its view in a titled window with only a
// close button, sized to the view and centred; the Accessibility window floats above others. Each
// comes up above the simulated Mail's window with the keyboard, and stays above it when Mail's
// window shows after it. A close by the button is told; a close in code is not.

#include "app/onboarding/OnboardingWindows.hpp"

#include <QPointer>
#include <QWidget>

namespace kestrova::ui {

class OnboardingHostWindows final : public OnboardingWindows {
public:
    /// The windows come up above `mail`, which may go first.
    explicit OnboardingHostWindows(QWidget* mail) : mail_(mail) {}

    std::shared_ptr<OnboardingWindow> openWelcome(std::function<void()> cont,
                                                  std::function<void()> closedByUser) override;
    std::shared_ptr<OnboardingWindow>
    openAccessibility(std::shared_ptr<AccessibilitySheetModel> model,
                      std::function<void(AccessibilitySheetModel::Action)> act,
                      std::function<void()> closedByUser) override;

private:
    QPointer<QWidget> mail_;
};

} // namespace kestrova::ui
