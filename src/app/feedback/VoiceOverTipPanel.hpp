#pragma once

// The one-time tip for VoiceOver users, centred on the main screen's visible area; it hides itself
// after `hideDelay` seconds, on "Got It", or when VoiceOver stops.

#include "app/feedback/VoiceOverTipView.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/ports/Screens.hpp"

#include <memory>
#include <optional>

namespace kestrova {

class VoiceOverTipPanel : public std::enable_shared_from_this<VoiceOverTipPanel> {
    struct Passkey {};

public:
    static constexpr double width = 400;
    static constexpr double hideDelay = 30;

    struct Ports {
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Screens> screens;
    };

    static std::shared_ptr<VoiceOverTipPanel> make(std::shared_ptr<VoiceOverTipView> view, Ports ports);
    VoiceOverTipPanel(Passkey, std::shared_ptr<VoiceOverTipView> view, Ports ports);

    /// The tip's frame, `height` tall, centred on `visibleFrame`; origin in whole points, halves
    /// away from zero.
    static platform::AXRect frame(const platform::AXRect& visibleFrame, double height);

    /// Shows the tip and restarts its hiding delay; nothing without a main screen or content.
    void show();
    /// Hides the tip and drops its pending hide.
    void dismiss();

private:
    std::shared_ptr<VoiceOverTipView> view_;
    Ports ports_;
    std::optional<DelayToken> hideWork_;
};

} // namespace kestrova
