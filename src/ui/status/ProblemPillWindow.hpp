#pragma once

#include "app/status/ProblemPillView.hpp"
#include "ui/panels/CardButton.hpp"
#include "ui/panels/ReminderWindow.hpp"

#include <QLabel>

namespace kestrova::ui {

/// The problem pill's card window: an orange dot, one line of text and a button.
class ProblemPillWindow final : public ReminderWindow, public ProblemPillView {
public:
    ProblemPillWindow();

    void setTexts(const std::string& message, const std::optional<std::string>& actionTitle) override;
    std::optional<platform::AXSize> layOut() override;
    void setOnClick(std::function<void()> click) override;

    QLabel& message() const { return *message_; }
    CardButton& button() const { return *button_; }

private:
    QLabel* message_;
    CardButton* button_;
};

} // namespace kestrova::ui
