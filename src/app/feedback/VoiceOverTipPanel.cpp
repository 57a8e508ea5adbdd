/*
 * Shows the tip card and takes it down again. The view's dismiss callback is connected in make,
 * while show measures and places the card and starts the hiding delay; the callback and the delay
 * both end in dismiss, which also cancels a delay still pending.
 */
#include "app/feedback/VoiceOverTipPanel.hpp"

#include "app/panels/CardPlacement.hpp"
#include "app/panels/ShadowRefresh.hpp"

namespace kestrova {

std::shared_ptr<VoiceOverTipPanel> VoiceOverTipPanel::make(std::shared_ptr<VoiceOverTipView> view,
                                                           Ports ports) {
    auto panel = std::make_shared<VoiceOverTipPanel>(Passkey{}, std::move(view), std::move(ports));
    // The panel owns the view, so a strong pointer in the view's callback would form a cycle and
    // keep both alive.
    panel->view_->setOnDismiss([weak = std::weak_ptr<VoiceOverTipPanel>(panel)] {
        if (const auto self = weak.lock()) {
            self->dismiss();
        }
    });
    return panel;
}

VoiceOverTipPanel::VoiceOverTipPanel(Passkey, std::shared_ptr<VoiceOverTipView> view, Ports ports)
    : view_(std::move(view)), ports_(std::move(ports)) {}

platform::AXRect VoiceOverTipPanel::frame(const platform::AXRect& visibleFrame, double height) {
    // A visible frame from 0 to 1440 gives 720 - 200 = 520.
    const double x = visibleFrame.origin.x + visibleFrame.size.width / 2 - width / 2;
    const double y = visibleFrame.origin.y + visibleFrame.size.height / 2 - height / 2;
    return CardPlacement::frame({x, y}, {width, height});
}

void VoiceOverTipPanel::show() {
    const std::optional<Screen> screen = ports_.screens->mainScreen();
    if (!screen) {
        return;
    }
    const std::optional<double> height = view_->layOut();
    if (!height) {
        return;
    }
    view_->setFrame(frame(screen->visibleFrame, *height));
    view_->orderFrontRegardless();
    ShadowRefresh::refreshShadow(view_, *ports_.schedule);
    // Without this, the timer of an earlier show would take the card down before the new 30
    // seconds are over.
    if (hideWork_) {
        hideWork_->cancel();
    }
    hideWork_ = ports_.schedule->after(hideDelay, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->dismiss();
        }
    });
}

void VoiceOverTipPanel::dismiss() {
    if (hideWork_) {
        hideWork_->cancel();
        hideWork_.reset();
    }
    view_->orderOut();
}

} // namespace kestrova
