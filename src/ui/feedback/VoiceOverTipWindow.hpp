#pragma once

#include "app/feedback/VoiceOverTipView.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QPushButton>
#include <QWidget>

namespace kestrova::ui {

/// The tip card for VoiceOver users: a floating card that never takes the keyboard or activates
/// the application, with a title, the tip and a "Got It" button at the right.
class VoiceOverTipWindow final : public QWidget, public VoiceOverTipView {
public:
    VoiceOverTipWindow();

    std::optional<double> layOut() override;
    void setFrame(const platform::AXRect& frame) override;
    void orderFront() override;
    void orderOut() override;
    void setOnDismiss(std::function<void()> dismiss) override;

    QPushButton& gotIt() const { return *gotIt_; }

private:
    GlassBackground* background_;
    QPushButton* gotIt_;
};

} // namespace kestrova::ui
