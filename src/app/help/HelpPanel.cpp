/*
 * Shows, scrolls and closes the shortcut card. Toggling builds the card in the view, measures it,
 * fits it to an area and presents it, then subscribes to global events, local events and
 * application activation. The callbacks and takeKey end in close, which drops those subscriptions.
 * The frame, the scroll flag and the time of showing describe the card on screen, and decide
 * whether an event concerns it.
 */
#include "app/help/HelpPanel.hpp"

#include <utility>

namespace kestrova {

namespace {

bool isKey(const MonitoredEvent& event) {
    return event.kind == MonitoredEventKind::keyDown;
}

// The lower bounds count as inside and the upper ones do not: a rect at x 100 with width 50 holds
// 100 but not 150.
bool inside(const platform::AXPoint& point, const platform::AXRect& rect) {
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

} // namespace

HelpPanel::HelpPanel(std::shared_ptr<HelpWindowView> view, Ports ports)
    : view_(std::move(view)), ports_(std::move(ports)) {}

std::shared_ptr<HelpPanel> HelpPanel::make(std::shared_ptr<HelpWindowView> view, Ports ports) {
    // The constructor is private, so std::make_shared could not call it. The shared owner is
    // needed for weak_from_this in installObservers.
    return std::shared_ptr<HelpPanel>(new HelpPanel(std::move(view), std::move(ports)));
}

bool HelpPanel::isVisible() const {
    return view_->isVisible();
}

void HelpPanel::toggle(const std::string& title, const std::vector<HelpSection>& sections,
                       const std::optional<platform::AXRect>& near) {
    if (isVisible()) {
        close();
        return;
    }
    const std::optional<platform::AXRect> area =
        HelpLayout::area(near, ports_.screens->screens(), ports_.screens->mainScreen());
    if (!area) {
        return;
    }
    // Columns that run past the sides would hide the last of them behind a sideways scroll: fewer
    // columns, scrolled downward, show every key.
    std::vector<std::vector<HelpSection>> columns = HelpLayout::columns(sections);
    HelpCardParts parts = view_->build(title, columns);
    HelpLayout::Card card = HelpLayout::card(parts.title, parts.hint, parts.body, *area);
    // Each pass asks for one column fewer than the last layout had and builds the card again, so
    // that the view's card and the measured sizes match the columns. From four columns too wide it
    // asks for three, and it stops once one is left.
    while (card.horizontalScroller && columns.size() > 1) {
        columns = HelpLayout::columns(sections, columns.size() - 1);
        parts = view_->build(title, columns);
        card = HelpLayout::card(parts.title, parts.hint, parts.body, *area);
    }
    // The scroll hint is as tall as the other, so the card still scrolls under it.
    if (card.scrolls()) {
        card = HelpLayout::card(parts.title, parts.scrollHint, parts.body, *area);
    }
    scrolls_ = card.scrolls();
    frame_ = HelpLayout::frame(card.size, *area);
    view_->present(card, *frame_);
    installObservers();
    // Told last, so that a listener finds the window presented and the observers in place.
    tellVisibility();
}

void HelpPanel::close() {
    // Read before the window goes out, as it decides whether listeners are told: closing a hidden
    // panel still clears the state but stays silent.
    const bool wasVisible = isVisible();
    removeObservers();
    frame_.reset();
    scrolls_ = false;
    view_->orderOut();
    if (wasVisible) {
        tellVisibility();
    }
}

void HelpPanel::takeKey(std::uint16_t keyCode, bool reachesMail) {
    const std::optional<HelpScroll> scroll = helpScroll(keyCode);
    if (isVisible() && scrolls_ && scroll && !reachesMail) {
        view_->scroll(*scroll);
        return;
    }
    close();
}

void HelpPanel::tellVisibility() const {
    if (onVisibilityChange) {
        onVisibilityChange();
    }
}

void HelpPanel::removeObservers() {
    globalMonitor_ = {};
    localMonitor_ = {};
    activationObserver_ = {};
}

void HelpPanel::installObservers() {
    removeObservers();
    shownAt_ = ports_.schedule->uptime();
    // The panel owns the subscriptions; a strong pointer in their callbacks could keep it alive
    // through itself.
    const std::weak_ptr<HelpPanel> weak = weak_from_this();
    globalMonitor_ = ports_.monitor->addGlobalMonitor([weak](const MonitoredEvent& event) {
        const auto panel = weak.lock();
        if (panel && panel->isFresh(event)) {
            panel->close();
        }
    });
    localMonitor_ = ports_.monitor->addLocalMonitor([weak](const MonitoredEvent& event) {
        const auto panel = weak.lock();
        if (!panel || !panel->isFresh(event)) {
            return true;
        }
        if (isKey(event)) {
            panel->close();
            return true;
        }
        // An event on the card is the one case answered with false. A key closes the card too, yet
        // answers true like the events left alone.
        if (panel->isOnOverlay(event)) {
            panel->close();
            return false;
        }
        return true;
    });
    activationObserver_ =
        ports_.activation->observeActivation([weak](const platform::RunningApplication& application) {
            const auto panel = weak.lock();
            if (panel && application.bundleIdentifier != mailBundleIdentifier) {
                panel->close();
            }
        });
}

bool HelpPanel::isFresh(const MonitoredEvent& event) const {
    return event.timestamp >= shownAt_;
}

bool HelpPanel::isOnOverlay(const MonitoredEvent& event) const {
    return frame_ && event.location && inside(*event.location, *frame_);
}

} // namespace kestrova
