/*
 * Polls Mail's state and passes on only differences. A repeating timer and an
 * application-activated observer both run refresh(), which takes a new snapshot from read(),
 * compares it with the stored one and calls the callback when they differ. read() fetches the
 * window list only once Mail is known to be frontmost, and mainWindowFrame() picks the window from
 * it. Set the callback before start(): a change found without one is stored and not reported
 * later.
 */
#include "app/onboarding/WindowListMailWatcher.hpp"

#include "engine/actions/ListNavigation.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/events/WindowListEntry.hpp"

#include <string>
#include <utility>

namespace kestrova {

WindowListMailWatcher::WindowListMailWatcher(Ports ports) : ports_(std::move(ports)) {}

std::shared_ptr<WindowListMailWatcher> WindowListMailWatcher::make(Ports ports) {
    // The constructor is private, out of reach of std::make_shared; a shared_ptr must own the
    // watcher for weak_from_this() in start() to work.
    return std::shared_ptr<WindowListMailWatcher>(new WindowListMailWatcher(std::move(ports)));
}

void WindowListMailWatcher::setOnChange(std::function<void(const MailSnapshot&)> onChange) {
    onChange_ = std::move(onChange);
}

void WindowListMailWatcher::start() {
    if (timer_.isValid()) {
        return;
    }
    // The watcher owns the timer and the observer that keep this callback, so a strong capture
    // would keep it alive through itself.
    const auto refresh = [weak = weak_from_this()] {
        if (const auto watcher = weak.lock()) {
            watcher->refresh();
        }
    };
    timer_ = ports_.mainQueue->scheduleRepeating(Duration::seconds(interval), Duration(), refresh);
    observer_ = ports_.workspace.observe(platform::ApplicationNotice::activated, ports_.mainQueue,
                                         [refresh](const platform::RunningApplication&) { refresh(); });
    // Without this look the first report would wait for a tick or an activation.
    this->refresh();
}

void WindowListMailWatcher::refresh() {
    MailSnapshot next = read();
    if (next == snapshot_) {
        return;
    }
    // Stored before the callback runs, so snapshot() called from within it gives the new state.
    snapshot_ = std::move(next);
    if (onChange_) {
        onChange_(snapshot_);
    }
}

MailSnapshot WindowListMailWatcher::read() {
    const std::vector<platform::RunningApplication> running =
        ports_.workspace.runningApplications(std::string(MailEngine::mailBundleIdentifier));
    if (running.empty()) {
        return {};
    }
    const std::int32_t pid = running.front().pid;
    const std::optional<platform::RunningApplication> front = ports_.workspace.frontmostApplication();
    // In the background Mail yields the empty snapshot, so moving its windows there reports
    // nothing.
    if (!front || front->pid != pid) {
        return {};
    }
    using platform::WindowListEntry::onScreenWindowsOnly;
    const std::optional<PropertyList::Array> windows = ports_.events.windowList(onScreenWindowsOnly, 0);
    if (!windows) {
        return {.isFrontmost = true, .windowFrame = std::nullopt};
    }
    return {.isFrontmost = true, .windowFrame = mainWindowFrame(*windows, pid, ports_.workspace.screens())};
}

std::optional<platform::AXRect>
WindowListMailWatcher::mainWindowFrame(const std::vector<PropertyList>& windows, std::int32_t pid,
                                       const std::vector<platform::ScreenFrame>& screens) {
    using namespace platform::WindowListEntry;
    std::optional<platform::AXRect> best;
    double bestArea = 0;
    for (const PropertyList& window : windows) {
        if (ownerPid(window) != pid || layer(window) != 0) {
            continue;
        }
        const std::optional<platform::AXRect> frame = bounds(window);
        // A 299 × 900 window is skipped although its area exceeds that of a 300 × 200 one. The
        // negated form also rejects a NaN size.
        if (!frame || !(frame->size.width >= minimumWidth && frame->size.height >= minimumHeight)) {
            continue;
        }
        // Strictly greater: of two windows of equal area the one listed first stays.
        if (const double area = frame->size.width * frame->size.height; area > bestArea) {
            best = frame;
            bestArea = area;
        }
    }
    return best ? ListNavigation::cocoaFrame(*best, screens) : std::nullopt;
}

} // namespace kestrova
