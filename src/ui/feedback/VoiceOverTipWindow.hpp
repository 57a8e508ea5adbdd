#pragma once

#include "app/feedback/VoiceOverTipView.hpp"
#include "ui/panels/CardButton.hpp"
#include "ui/panels/ReminderWindow.hpp"

namespace kestrova::ui {

/// The tip card for VoiceOver users: a title, the tip and a "Got It" button at the right.
class VoiceOverTipWindow final : public ReminderWindow, public VoiceOverTipView {
public:
    VoiceOverTipWindow();

    std::optional<double> layOut() override;
    void setOnDismiss(std::function<void()> dismiss) override;

    CardButton& gotIt() const { return *gotIt_; }

private:
    CardButton* gotIt_;
};

} // namespace kestrova::ui
