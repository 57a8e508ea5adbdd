/*
 * Turns requests for toasts and prefix legends into panel drawings. Each request settles the
 * anchor, changes the slot and then calls render, which draws only when the slot's serial has
 * moved since the last drawing. A drawn toast is also announced and given a timer, which expires
 * it in the slot and renders again.
 */
#include "app/feedback/FeedbackCenter.hpp"

#include <utility>

namespace kestrova {

FeedbackCenter::FeedbackCenter(std::shared_ptr<FeedbackPanel> panel, Ports ports)
    : panel_(std::move(panel)), ports_(std::move(ports)) {}

std::shared_ptr<FeedbackCenter> FeedbackCenter::make(std::shared_ptr<FeedbackPanel> panel, Ports ports) {
    return std::shared_ptr<FeedbackCenter>(new FeedbackCenter(std::move(panel), std::move(ports)));
}

void FeedbackCenter::enqueue(Toast toast, const std::optional<platform::AXRect>& near) {
    // Checked before the slot takes the toast, which may fill it. While something shows, the new
    // frame is dropped and the queued toast is later drawn at the anchor held by then.
    if (!slot_.current && near) {
        anchor_ = near;
    }
    slot_.enqueue(std::move(toast));
    render();
}

void FeedbackCenter::show(Toast toast, const std::optional<platform::AXRect>& near) {
    if (near) {
        anchor_ = near;
    }
    slot_.show(std::move(toast));
    render();
}

void FeedbackCenter::showOnMainScreen(Toast toast) {
    anchor_.reset();
    show(std::move(toast), std::nullopt);
}

void FeedbackCenter::showHUD(std::string prefix, KeyLabel lead, std::vector<PrefixLegendItem> items,
                             double timeout, const std::optional<platform::AXRect>& near) {
    if (near) {
        anchor_ = near;
    }
    legend_ = Legend{std::move(lead), std::move(items), timeout};
    slot_.showHUD(std::move(prefix));
    render();
}

void FeedbackCenter::endHUD() {
    slot_.endHUD();
    render();
}

void FeedbackCenter::render() {
    if (slot_.serial == renderedSerial_) {
        return;
    }
    renderedSerial_ = slot_.serial;
    if (!slot_.current) {
        legend_.reset();
        panel_->hide();
    } else if (const auto* shown = std::get_if<FeedbackSlot::ShowsToast>(&*slot_.current)) {
        renderToast(shown->toast);
    } else if (legend_) {
        panel_->showHUD(legend_->lead, legend_->items, legend_->timeout, anchor_);
    }
}

void FeedbackCenter::renderToast(const Toast& toast) {
    legend_.reset();
    panel_->show(toast, anchor_);
    ports_.announcer->announce(toast.spokenText(),
                               toast.isFailure ? Announcer::highPriority : Announcer::mediumPriority);
    // The serial is copied, so a late timer names the toast it was set for, not the one showing by
    // then. The weak pointer keeps a pending timer from extending the center's life.
    ports_.schedule->after(toastSeconds, [weak = weak_from_this(), serial = slot_.serial] {
        if (const auto center = weak.lock()) {
            center->slot_.expire(serial);
            center->render();
        }
    });
}

} // namespace kestrova
