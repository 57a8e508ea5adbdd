/*
 * Turns Mail's Accessibility notifications and global mouse-downs into events for a single
 * callback. An observer is made by makeObserver, given its notifications by registerTargets, then
 * handed to attach, which also starts the mouse monitor. heard looks up the event for a
 * notification and passes it on only while an observer is attached, so what arrives before attach
 * is dropped as well.
 */
#include "engine/workflows/MailSelectModeWatcher.hpp"

#include <algorithm>

namespace kestrova {

MailSelectModeWatcher::MailSelectModeWatcher(platform::Accessibility& ax,
                                             std::shared_ptr<platform::MainQueue> mainQueue,
                                             platform::MouseDownMonitor& mouse)
    : ax_(ax), mainQueue_(std::move(mainQueue)), mouse_(mouse) {}

void MailSelectModeWatcher::setOnEvent(std::function<void(Event)> onEvent) {
    onEvent_ = std::move(onEvent);
}

std::optional<std::int32_t> MailSelectModeWatcher::pid() const {
    return pid_;
}

std::shared_ptr<platform::AXObserver> MailSelectModeWatcher::makeObserver(std::int32_t pid) {
    // The callback holds the watcher weakly because the watcher owns the observer; a strong
    // pointer would let the two keep each other alive.
    platform::AXAnswer<std::shared_ptr<platform::AXObserver>> made = ax_.createObserver(
        pid, mainQueue_,
        [weak = weak_from_this()](const platform::AXElement&, const std::string& notification) {
            if (const std::shared_ptr<MailSelectModeWatcher> self = weak.lock()) {
                self->heard(notification);
            }
        });
    return made.error == platform::AXErrorCode::success ? std::move(made.value) : nullptr;
}

void MailSelectModeWatcher::registerTargets(const std::shared_ptr<platform::AXObserver>& observer,
                                            const Targets& targets) {
    // A registration that fails only loses that one report; the others still come.
    for (const char* name :
         {"AXSelectedRowsChanged", "AXRowCountChanged", "AXUIElementDestroyed", "AXResized", "AXMoved"}) {
        observer->addNotification(targets.list, name);
    }
    observer->addNotification(targets.application, "AXFocusedUIElementChanged");
    if (targets.window) {
        observer->addNotification(*targets.window, "AXWindowMoved");
        observer->addNotification(*targets.window, "AXWindowResized");
    }
    if (targets.scrollBar) {
        observer->addNotification(*targets.scrollBar, "AXValueChanged");
    }
}

void MailSelectModeWatcher::attach(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid) {
    // Ends an earlier watch first, so a second attach replaces its observer and monitor instead of
    // having both report.
    stop();
    observer_ = std::move(observer);
    pid_ = pid;
    mouseMonitor_ = mouse_.addGlobalMouseDownMonitor([weak = weak_from_this()] {
        const std::shared_ptr<MailSelectModeWatcher> self = weak.lock();
        if (self && self->onEvent_) {
            self->onEvent_(Event::click);
        }
    });
}

void MailSelectModeWatcher::stop() {
    // attach calls this even when nothing is being watched yet, hence the check.
    if (observer_) {
        observer_->stop();
        observer_.reset();
    }
    pid_.reset();
    mouseMonitor_.cancel();
}

void MailSelectModeWatcher::heard(const std::string& notification) {
    // A delivery already queued when the watch stopped tells of a session that is over.
    if (!observer_) {
        return;
    }
    // A name missing from the table is ignored, so a notification added in registerTargets needs
    // an entry there too.
    const auto entry =
        std::ranges::find(notifications, notification, [](const auto& row) { return row.first; });
    if (entry != notifications.end() && onEvent_) {
        onEvent_(entry->second);
    }
}

} // namespace kestrova
